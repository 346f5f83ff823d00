#pragma once
// The maintenance actions' removals: a job of the removal pipeline like the clean,
// one-click and uninstall jobs. Each path is checked (excluded paths, allowed roots,
// system folders, the program's own data) and removed for good; a link is removed as
// the link. A removal refused by a check fails the action with the pipeline's text.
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
  std::optional<std::string> refusal;  // the first check's refusal, in the pipeline's text
};

// Removes each path through the job. A path missing at the time, or whose removal
// itself fails (a folder it cannot enter), counts nothing; a refusal of the checks is
// kept and the other paths still go.
PathsRemoved remove_paths(const MaintenanceEnv& env, const std::vector<std::string>& paths,
                          const RemovalHooks& hooks = {});

// `applied` when nothing was refused; else the action failed with the refusal's text,
// `applied`'s figures kept.
ActionOutcome unless_refused(const PathsRemoved& removed, ActionOutcome applied);

}  // namespace pt
