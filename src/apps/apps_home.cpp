/*
 * Passes on the home folder only when it is a non-empty absolute path.
 */
#include "apps/apps_home.hpp"

#include "util/app_paths.hpp"

namespace pt {

std::optional<std::string> apps_home_dir() {
  auto home = home_dir();
  if (!home || home->empty() || home->front() != '/') return std::nullopt;
  return home;
}

}  // namespace pt
