/*
 * Loads the preferences before an execution and adds their excluded and whitelisted paths to the
 * entries that removals must spare, then starts the run. If loading fails, its error is returned
 * before any action has started. A dry run or an unsupported platform goes straight to the run
 * without reading the preferences.
 */
#include "system_optimization/run_maintenance.hpp"

#include "lib/prefs_store.hpp"

namespace pt {

Result<std::vector<OptimizationTask>> run_maintenance(const TaskSelection& selection,
                                                      ActionRunOptions& options,
                                                      const MaintenanceEnv& env) {
  if (options.dry_run || !env.supported) return run_optimization_actions(selection, options, env);
  auto prefs = load_prefs_for_removal("maintenance");
  if (!prefs) return fail(prefs.error());
  // The actions' removals keep away from what the user excluded or whitelisted.
  MaintenanceEnv checked = env;
  // Both lists are appended behind the entries already present, so those keep applying.
  auto& excluded = checked.removal.excluded_entries;
  excluded.insert(excluded.end(), prefs->excludedPaths.begin(), prefs->excludedPaths.end());
  excluded.insert(excluded.end(), prefs->cleanWhitelistPaths.begin(),
                  prefs->cleanWhitelistPaths.end());
  return run_optimization_actions(selection, options, checked);
}

}  // namespace pt
