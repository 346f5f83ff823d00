#include "util/unsigned_text.hpp"

#include <charconv>

namespace pt {

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, PlusSign plus) {
  if (plus == PlusSign::allowed && text.starts_with('+')) text.remove_prefix(1);
  // from_chars reads no sign and no white space for unsigned types, so the digits are
  // all that is left to check: it stops at the first other character.
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || stop != end) return std::nullopt;
  return value;
}

}  // namespace pt
