#pragma once
// The six sources of a one-click plan, run in this order; each hands its candidates
// to add_item_to_group or add_measured_item, where the first claim of a path wins.
#include <string>
#include <vector>

#include "apps/app_bundle_info.hpp"
#include "clean_plan/plan_assembly.hpp"
#include "clean_plan/plan_environment.hpp"

namespace pt {

struct Prefs;

// Fields every candidate shares: id, path texts, file facts, rule version.
DeepCleanItem make_plan_candidate(const std::string& path);

// 1. The built-in presets.
void add_preset_candidates(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env);
// 2. Old Claude Code runtimes beyond the two newest.
void add_claude_version_candidates(PlanDraft& draft, const Prefs& prefs,
                                   const PlanEnvironment& env);
// 3. Installer files, system package receipts, user installer folders.
void add_installer_candidates(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env);
// 4. Entries of ~/Library/Caches.
void add_cache_discovery_candidates(PlanDraft& draft, const Prefs& prefs,
                                    const PlanEnvironment& env,
                                    const std::vector<AppBundleInfo>& apps);
// 5. Reverse-domain folders of ~/Library/Application Support that no installed
// application claims.
void add_leftover_candidates(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env,
                             const std::vector<AppBundleInfo>& apps);
// 6. The user's Trash folder as one item.
void add_trash_candidate(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env);

}  // namespace pt
