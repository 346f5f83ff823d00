#pragma once
// Everything the maintenance actions reach outside their own code: the process runner,
// the clock, the environment variables, the home folder and the few fixed system
// locations. Tests build one with fakes and a fixture home.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.hpp"
#include "platform/process_runner.hpp"
#include "platform/system_roots.hpp"
#include "removal/clean_roots.hpp"

namespace pt {

// The macOS programs and folders the actions use exist only on macOS; elsewhere
// programs of the same names mean other things, so no action runs there.
#if defined(__APPLE__)
inline constexpr bool kMaintenanceSupported = true;
#else
inline constexpr bool kMaintenanceSupported = false;
#endif

inline constexpr const char* kUnavailableOnPlatform =
    "此平台不支持该优化项 (unavailable on this platform)";

using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The process's own environment (getenv).
EnvironmentLookup process_environment();

// HOME when it is set to an absolute path, else the account's home folder from the
// user database when that is absolute, else none. A relative HOME would make the
// actions' paths relative to the working folder, or start with "-" on a command line.
std::optional<std::string> maintenance_home(const EnvironmentLookup& environment);

struct MaintenancePaths {
  // The LaunchServices registration program, first existing one wins.
  std::vector<std::string> lsregister;
  std::string plist_buddy;   // used when "PlistBuddy" cannot be started by name
  std::string periodic_log;  // used when ZORV_PERIODIC_LOG is not set
};

// The macOS locations, resolved through `roots`.
MaintenancePaths maintenance_paths(const SystemRoots& roots);

// What the actions' removals are checked against (see maintenance_removal).
struct MaintenanceRemovalScope {
  // The preferences' excluded and whitelisted paths; an execution sets them.
  std::vector<std::string> excluded_entries;
  std::optional<CleanRoots> roots;  // none: every removal is refused
  SystemRoots system_roots;
};

// Removals inside `home` only (validated as a removal boundary), system folders placed
// by `roots`, nothing excluded yet.
MaintenanceRemovalScope maintenance_removal_scope(const std::optional<std::string>& home,
                                                  const SystemRoots& roots);

struct MaintenanceEnv {
  ProcessRunner& runner;  // programs named bare ("pgrep") are looked up on PATH by it
  const Clock& clock;
  EnvironmentLookup environment;
  std::optional<std::string> home;
  MaintenancePaths paths;
  bool supported = kMaintenanceSupported;
  MaintenanceRemovalScope removal;
};

// The real environment: the process's variables and home folder, the macOS locations.
MaintenanceEnv make_maintenance_env(ProcessRunner& runner, const Clock& clock,
                                    const SystemRoots& roots);

}  // namespace pt
