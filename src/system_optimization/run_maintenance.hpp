#pragma once
// What the assessment and execution commands call: one run over the built-in table.
#include <vector>

#include "system_optimization/run_optimization_actions.hpp"
#include "util/result.hpp"

namespace pt {

// An execution removes and rewrites the user's files, so like every removal job it is
// refused (with the preferences' own text) while prefs.json exists but cannot be read.
// A dry run, and a platform where no action runs, are never refused. An execution's
// removals also keep away from the preferences' excluded and whitelisted paths.
Result<std::vector<OptimizationTask>> run_maintenance(const TaskSelection& selection,
                                                      ActionRunOptions& options,
                                                      const MaintenanceEnv& env);

}  // namespace pt
