/*
 * Places fixed absolute paths under an optional prefix by plain text joining.
 */
#include "platform/system_roots.hpp"

#include "util/byte_path.hpp"

namespace pt {

SystemRoots::SystemRoots(std::string prefix) : prefix_(without_trailing_slashes(prefix)) {
  // Kept as "/", the prefix would turn "/Applications" into "//Applications".
  if (prefix_ == "/") prefix_.clear();
}

std::string SystemRoots::resolve(std::string_view absolute_path) const {
  if (prefix_.empty()) return std::string(absolute_path);
  return prefix_ + std::string(absolute_path);
}

}  // namespace pt
