/*
 * Builds the list in a fixed order, with the system folder added before the home is even looked
 * at, so a missing or rejected home still leaves one entry.
 */
#include "apps/app_folders.hpp"

#include "apps/apps_home.hpp"
#include "removal/home_boundary.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"

namespace pt {

std::vector<AppFolder> allowed_app_folders(const SystemRoots& roots) {
  std::vector<AppFolder> out;
  std::string system = roots.resolve("/Applications");
  // A fixed anchor compared with canonical paths must be canonical itself.
  out.push_back({system, canonical_path(system).value_or(system), false});
  auto home = apps_home_dir();
  auto boundary = validate_home(home, roots);
  if (!home || !boundary) return out;
  std::string user = path_join(*home, "Applications");
  auto canonical = canonical_path(user);
  // Both sides are canonical, so a home that is itself reached through a link still contains its
  // own Applications.
  if (canonical && path_strictly_under(*canonical, boundary->canonical))
    out.push_back({user, *canonical, true});
  return out;
}

}  // namespace pt
