#pragma once
// RFC 3339 date-times as (seconds, nanoseconds) since 1970 in UTC, so every year from
// 0000 to 9999 fits; a nanosecond count in 64 bits ends in 2262.
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

#include "util/time_text.hpp"

namespace pt {

struct Instant {
  std::int64_t seconds = 0;
  std::int64_t nanos = 0;  // 0 ..= 1'999'999'999 (a leap second adds one second here)
  auto operator<=>(const Instant&) const = default;
};

// "YYYY-MM-DDTHH:MM:SS[.fraction](Z|±HH:MM)"; "t" or a blank may stand for "T" and
// "z" for "Z". Calendar dates are checked; second 60 is accepted as a leap second.
std::optional<Instant> parse_rfc3339_instant(std::string_view text);

Instant instant_of(SystemTime t);

}  // namespace pt
