#pragma once
#include <string>

#include "util/result.hpp"

namespace pt {

// The absolute path with every link resolved (realpath); errors carry errno. (Named
// apart from the plain canonical_path of the application guards, which answers no
// errno: two functions of one name and argument list would link as one.)
std::expected<std::string, int> resolve_canonical_path(const std::string& path);

}  // namespace pt
