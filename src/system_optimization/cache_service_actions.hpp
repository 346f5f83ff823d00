#pragma once
// Caches, system services and the disk: QuickLook and icon caches, LaunchServices,
// fonts, the Dock, memory, the periodic scripts and the file system check.
#include "system_optimization/maintenance_action.hpp"

namespace pt {

ActionOutcome cache_refresh(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome launch_services_rebuild(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome font_cache_rebuild(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome dock_refresh(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome memory_pressure_relief(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome periodic_maintenance(ActionRunOptions& options, const MaintenanceEnv& env);
ActionOutcome disk_verify(ActionRunOptions& options, const MaintenanceEnv& env);

}  // namespace pt
