#pragma once
// Files and settings in the user's Library: saved window states, preference files,
// the .DS_Store setting, shared file lists, login items, launch agents and the
// permissions of the user's own folders.
#include "system_optimization/maintenance_action.hpp"

namespace pt {

ActionOutcome saved_state_cleanup(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome fix_broken_configs(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome prevent_network_dsstore(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome shared_file_list_repair(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome login_items_audit(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome launch_agents_cleanup(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome disk_permissions_repair(ActionRunOptions& options, const MaintenanceEnv& env);

}  // namespace pt
