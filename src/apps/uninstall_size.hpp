#pragma once
// The size of one uninstall candidate on disk: Spotlight's logical size for a bundle,
// the allocated size of a file or link, du for a folder, a full walk as the last resort.
#include <cstdint>
#include <string>

#include "apps/uninstall_env.hpp"

namespace pt {

// 0 when the path cannot be read. Never fails.
std::uint64_t measure_uninstall_size(const UninstallEnv& env, const std::string& path);

}  // namespace pt
