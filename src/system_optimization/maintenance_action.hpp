#pragma once
// The shape every maintenance action has: it reads the run's options (and may set
// the DNS flag), works through the environment and reports one outcome.
#include "system_optimization/action_environment.hpp"
#include "system_optimization/action_outcome.hpp"
#include "system_optimization/action_run_options.hpp"

namespace pt {

using MaintenanceActionFn = ActionOutcome (*)(ActionRunOptions& options, const MaintenanceEnv& env);

inline constexpr const char* kNoHomeFolder = "无法定位用户 HOME";

}  // namespace pt
