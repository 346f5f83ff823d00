/*
 * Reads counts out of program output, tolerating surrounding white space, and writes byte sizes
 * for messages.
 */
#include "system_optimization/maintenance_numbers.hpp"

#include <cstdio>

#include "util/text.hpp"
#include "util/unsigned_text.hpp"

namespace pt {

std::optional<std::uint64_t> parse_unsigned_text(std::string_view text) {
  return parse_unsigned_decimal(trim_white_space(text));
}

std::string format_size_mb_gb(std::uint64_t bytes) {
  constexpr std::uint64_t kGiB = 1073741824;
  char buf[64];
  // The unit is chosen before rounding, so 1073741823 bytes print as "1024.0 MB" and one byte more
  // as "1.0 GB".
  if (bytes < kGiB)
    std::snprintf(buf, sizeof buf, "%.1f MB", static_cast<double>(bytes) / 1048576.0);
  else
    std::snprintf(buf, sizeof buf, "%.1f GB",
                  static_cast<double>(bytes) / static_cast<double>(kGiB));
  return buf;
}

}  // namespace pt
