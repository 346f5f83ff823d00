#include "system_optimization/maintenance_numbers.hpp"

#include <cstdio>
#include <limits>

#include "util/text.hpp"

namespace pt {

std::optional<std::uint64_t> parse_unsigned_text(std::string_view text) {
  std::string trimmed = trim_white_space(text);
  std::string_view digits = trimmed;
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    auto digit = static_cast<std::uint64_t>(c - '0');
    if (value > (kMax - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::string format_size_mb_gb(std::uint64_t bytes) {
  constexpr std::uint64_t kGiB = 1073741824;
  char buf[64];
  if (bytes < kGiB)
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
  else
    std::snprintf(buf, sizeof buf, "%.1f GB",
                  static_cast<double>(bytes) / static_cast<double>(kGiB));
  return buf;
}

}  // namespace pt
