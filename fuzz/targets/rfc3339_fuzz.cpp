// RFC 3339 times: any text is read or refused. What is read lies within the years
// 0000-9999 (shifted by at most a day's offset), keeps its fraction below two seconds
// (a leap second adds one), reads the same with "t" for "T", and the clock's own reader
// agrees with it.
#include <string>

#include "fuzz_check.hpp"
#include "util/rfc3339_instant.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using pt::fuzz::check;
  const std::string text(pt::fuzz::as_text(data, size));
  auto instant = pt::parse_rfc3339_instant(text);
  if (!instant) return 0;
  constexpr std::int64_t kYear0 = -62167219200;  // 0000-01-01T00:00:00Z
  constexpr std::int64_t kYear10000 = 253402300800;
  check(instant->nanos >= 0 && instant->nanos < 2'000'000'000, "the fraction in range");
  check(instant->seconds >= kYear0 - 86400 && instant->seconds < kYear10000 + 86400,
        "the seconds within the years 0000-9999");
  check(text.size() >= 20, "a whole date-time");

  std::string lower = text;
  lower[10] = lower[10] == 'T' ? 't' : lower[10];
  check(pt::parse_rfc3339_instant(lower) == instant, "\"t\" reads as \"T\"");

  // The clock's reader takes the same text wherever a nanosecond count can hold it.
  pt::SystemTime point;
  const bool on_clock = pt::parse_rfc3339(text, point);
  if (instant->seconds > -9'000'000'000 && instant->seconds < 9'000'000'000) {
    check(on_clock, "the clock's reader takes every time it can hold");
    pt::Instant expected = *instant;
    if (expected.nanos >= 1'000'000'000) {  // a leap second runs into the next minute
      expected.nanos -= 1'000'000'000;
      ++expected.seconds;
    }
    check(pt::instant_of(point) == expected, "both readers agree");
  }
  return 0;
}
