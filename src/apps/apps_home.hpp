#pragma once
#include <optional>
#include <string>

namespace pt {

// The home folder the application locations are formed under: HOME when set and not
// empty, else the user database; none when unknown or not absolute (a relative
// folder would make every location relative to the working folder).
std::optional<std::string> apps_home_dir();

}  // namespace pt
