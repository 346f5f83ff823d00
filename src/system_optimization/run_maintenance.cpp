#include "system_optimization/run_maintenance.hpp"

#include "lib/prefs_store.hpp"

namespace pt {

Result<std::vector<OptimizationTask>> run_maintenance(const TaskSelection& selection,
                                                      ActionRunOptions& options,
                                                      const MaintenanceEnv& env) {
  if (!options.dry_run && env.supported)
    if (auto prefs = load_prefs_for_removal("maintenance"); !prefs) return fail(prefs.error());
  return run_optimization_actions(selection, options, env);
}

}  // namespace pt
