#pragma once
// The number forms of the maintenance actions: counts read from program output and
// sizes written into messages.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pt {

// Trimmed, an optional "+" and decimal digits only, within 64 bits; otherwise none.
std::optional<std::uint64_t> parse_unsigned_text(std::string_view text);

// "50.0 MB" below 1 GiB (units of 2^20 bytes), "1.0 GB" from there on (units of 2^30),
// always with one decimal.
std::string format_size_mb_gb(std::uint64_t bytes);

}  // namespace pt
