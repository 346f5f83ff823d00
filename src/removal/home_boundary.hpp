#pragma once
// The home folder as a removal boundary. HOME comes from the environment, so it is
// checked before anything is allowed under it: a boundary of "/" or a system folder
// would make every path "in the home folder".
#include <optional>
#include <string>

namespace pt {

struct HomeBoundary {
  std::string path;       // as configured, trailing slashes removed
  std::string canonical;  // every link resolved
};

// True for "/" and for paths equal to or under a system folder (/System, /bin, /sbin,
// /usr, /etc, /var, /private, /Library, and the Linux /proc, /sys, /dev, /boot,
// /lib, /lib64, /run).
bool is_system_boundary_path(const std::string& path);

// The home folder when it is absolute, exists as a folder, and neither it nor its
// canonical form is "/" or a system folder; none otherwise.
std::optional<HomeBoundary> validate_home(const std::optional<std::string>& configured);
// validate_home(home_dir()).
std::optional<HomeBoundary> validated_home();

}  // namespace pt
