#pragma once
// Everything an assessment or an execution reaches outside its own code: the status
// collector's environment (macOS programs, system-information reader, clock, home
// folder), the maintenance actions' environment, the process's variables, the Full
// Disk Access verdict and the absolute developer cache location. Tests build one with
// fakes; the commands build it from the application context.
#include <functional>
#include <optional>
#include <string>

#include "lib/app_context.hpp"
#include "lib/full_disk_access_state.hpp"
#include "system_optimization/action_environment.hpp"
#include "zorv_overview/status_environment.hpp"

namespace pt {

struct AssessmentEnv {
  StatusEnvironment status;  // programs, reader, clock, home folder
  MaintenanceEnv maintenance;
  EnvironmentLookup environment;  // HOME for df
  std::function<FullDiskAccessState()> full_disk_access;
  std::string homebrew_cache;  // /opt/homebrew/var/homebrew/cache, through the roots
};

AssessmentEnv assessment_environment_of(const AppContext& ctx);

}  // namespace pt
