#pragma once
#include <optional>
#include <string>

#include "util/result.hpp"

namespace pt {

// The absolute path with every link resolved (realpath); errors carry errno.
std::expected<std::string, int> resolve_canonical_path(const std::string& path);
// The same without the error: none when it cannot be formed.
std::optional<std::string> canonical_path(const std::string& path);

}  // namespace pt
