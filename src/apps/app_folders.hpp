#pragma once
// The applications folders the uninstaller lists and acts in. /Applications is always
// one; ~/Applications only where its canonical form lies inside the home: a link from
// there to "/" or to a folder outside would otherwise let any bundle anywhere pass as
// one the user installed. (A link to /Applications is covered by /Applications itself.)
#include <string>
#include <vector>

#include "platform/system_roots.hpp"

namespace pt {

struct AppFolder {
  std::string path;       // as listed: the system roots' /Applications, <home>/Applications
  std::string canonical;  // every link resolved (the path itself where it cannot be)
  bool in_home = false;   // the home folder's Applications
};

// /Applications, then ~/Applications when allowed; never fails.
std::vector<AppFolder> allowed_app_folders(const SystemRoots& roots);

}  // namespace pt
