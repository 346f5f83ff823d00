#pragma once
#include <string>

#include "util/result.hpp"

namespace pt {

// The absolute path with every link resolved (realpath); errors carry errno.
std::expected<std::string, int> canonical_path(const std::string& path);

}  // namespace pt
