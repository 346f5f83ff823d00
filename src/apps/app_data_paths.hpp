#pragma once
// The per-user data locations of one application: support folders, caches, logs,
// plug-ins, preferences, containers and dot-folders named after its display name or
// bundle identifier, plus what a few shallow walks find. Existing paths only, each
// once, in the order they were formed.
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_roots.hpp"

namespace pt {

// Empty when the home folder is unknown. Never returns a reserved folder (see
// ReservedFolders) or anything inside the program's own data folder.
std::vector<std::string> find_app_data_paths(const SystemRoots& roots, std::string_view bundle_id,
                                             std::string_view display_name);

}  // namespace pt
