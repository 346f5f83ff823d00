#pragma once
// Name resolution, the search index, the network stack and Bluetooth. All five need
// sudo for their changing step; their checks run as the user.
#include "system_optimization/maintenance_action.hpp"

namespace pt {

// The resolver used by the network check; any stable public name serves.
inline constexpr const char* kResolvableHost = "apple.com";

// sudo dscacheutil -flushcache, then (only when that worked) sudo killall -HUP
// mDNSResponder; true when both exited with 0.
bool flush_dns_cache(ProcessRunner& runner);

ActionOutcome system_maintenance(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome network_optimization(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome network_stack_optimize(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome spotlight_index_optimize(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome bluetooth_reset(ActionRunOptions& options, const MaintenanceEnv& env);

}  // namespace pt
