/*
 * Gathers what the maintenance actions need from the machine into one MaintenanceEnv.
 * make_maintenance_env first takes a lookup over the process's variables, finds the home folder
 * through it, and then derives the removal scope from that home. The program and log locations
 * pass through the same SystemRoots as the removal scope, so a different root moves them together.
 * A missing home does not stop the build: it stays empty, and each user of it must test for that.
 */
#include "system_optimization/action_environment.hpp"

#include <cstdlib>

#include "util/app_paths.hpp"

namespace pt {
namespace {

bool is_absolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

}  // namespace

EnvironmentLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    // The copy is taken at each call, so the result stays valid if the variable changes later. A
    // variable set to nothing gives an empty string, not none.
    return std::string(value);
  };
}

std::optional<std::string> maintenance_home(const EnvironmentLookup& environment) {
  if (auto home = environment("HOME"); home && is_absolute(*home)) return home;
  if (auto account = account_home_dir(); account && is_absolute(*account)) return account;
  return std::nullopt;
}

MaintenancePaths maintenance_paths(const SystemRoots& roots) {
  return MaintenancePaths{
      {roots.resolve("/System/Library/Frameworks/CoreServices.framework/Frameworks/"
                     "LaunchServices.framework/Support/lsregister"),
       roots.resolve("/System/Library/CoreServices/Frameworks/LaunchServices.framework/Support/"
                     "lsregister")},
      roots.resolve("/usr/libexec/PlistBuddy"),
      roots.resolve("/var/log/daily.out"),
  };
}

MaintenanceRemovalScope maintenance_removal_scope(const std::optional<std::string>& home,
                                                  const SystemRoots& roots) {
  // Permanent removal never acts outside the home folder, so the temporary folders
  // are no root here.
  return MaintenanceRemovalScope{{}, CleanRoots{validate_home(home, roots), {}, {}}, roots};
}

MaintenanceEnv make_maintenance_env(ProcessRunner& runner, const Clock& clock,
                                    const SystemRoots& roots) {
  auto environment = process_environment();
  auto home = maintenance_home(environment);
  // Built before the return below, which moves `home` away; computed after that move, the scope
  // would be checked against an emptied path.
  auto removal = maintenance_removal_scope(home, roots);
  return MaintenanceEnv{runner,
                        clock,
                        std::move(environment),
                        std::move(home),
                        maintenance_paths(roots),
                        kMaintenanceSupported,
                        std::move(removal)};
}

}  // namespace pt
