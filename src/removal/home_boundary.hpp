#pragma once
// The home folder as a removal boundary. HOME comes from the environment, so it is
// checked before anything is allowed under it: a boundary of "/" or a system folder
// would make every path "in the home folder".
#include <optional>
#include <string>

#include "platform/system_roots.hpp"

namespace pt {

struct HomeBoundary {
  std::string path;       // as configured, trailing "/" and "/." removed
  std::string canonical;  // every link resolved
};

// True for "/" and for paths equal to or under a system folder (is_system_folder_path).
bool is_system_boundary_path(const std::string& path, const SystemRoots& roots = {});

// The home folder when it is absolute, exists as a folder, and neither it nor its
// canonical form is "/" or a system folder; none otherwise.
std::optional<HomeBoundary> validate_home(const std::optional<std::string>& configured,
                                          const SystemRoots& roots = {});
// validate_home(home_dir(), roots).
std::optional<HomeBoundary> validated_home(const SystemRoots& roots = {});

}  // namespace pt
