#include "platform/system_roots.hpp"

namespace pt {

SystemRoots::SystemRoots(std::string prefix) : prefix_(std::move(prefix)) {
  while (prefix_.size() > 1 && prefix_.back() == '/') prefix_.pop_back();
  if (prefix_ == "/") prefix_.clear();
}

std::string SystemRoots::resolve(std::string_view absolute_path) const {
  if (prefix_.empty()) return std::string(absolute_path);
  return prefix_ + std::string(absolute_path);
}

}  // namespace pt
