#pragma once
// The maintenance actions' removals: a job of the removal pipeline like the clean,
// one-click and uninstall jobs. Each path is checked (excluded paths, allowed roots,
// system folders, the program's own data) and removed for good; a link is removed as
// the link. A removal the pipeline refuses, or that fails, fails the action with the
// pipeline's text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "removal/removal_pipeline.hpp"
#include "system_optimization/action_environment.hpp"
#include "system_optimization/action_outcome.hpp"

namespace pt {

// The maintenance job's texts: the pipeline's defaults.
inline constexpr RemovalTexts kMaintenanceTexts = removal_texts({});

// The steps: excluded (also inside, or by identity); present; the entry itself
// readable (a link is taken as the link); canonical; path and canonical path in the
// home, the canonical path strictly inside it; not in a system folder; status readable;
// pinned; the pinned path not excluded nor the program's own data.
RemovalJob maintenance_removal_job(const MaintenanceRemovalScope& scope);

struct PathsRemoved {
  std::uint64_t count = 0;             // really removed
  std::optional<std::string> failure;  // the first refusal or failure, in the pipeline's text
};

// Removes each path through the job. A path missing at the time (or gone meanwhile)
// counts nothing and is no failure; the first refusal or failure is kept and the
// other paths still go.
PathsRemoved remove_paths(const MaintenanceEnv& env, const std::vector<std::string>& paths,
                          const RemovalHooks& hooks = {});

// `applied` when every path went or was missing; else the action failed with the first
// failure's text, `applied`'s figures kept.
ActionOutcome unless_failed(const PathsRemoved& removed, ActionOutcome applied);

}  // namespace pt
