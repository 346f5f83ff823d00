#include "clean_plan/build_deep_clean_plan.hpp"

#include "apps/installed_apps.hpp"
#include "clean_plan/plan_sources.hpp"
#include "platform/libplist_reader.hpp"

namespace pt {

DeepCleanPlan build_deep_clean_plan(const Prefs& prefs, const PlanEnvironment& env) {
  std::string scanned_at = rfc3339_utc(env.now);
  PlanDraft draft;
  add_preset_candidates(draft, prefs, env);
  add_claude_version_candidates(draft, prefs, env);
  add_installer_candidates(draft, prefs, env);
  // Read once for the two sources that need them.
  auto apps = env.plist ? collect_installed_apps(env.roots, *env.plist)
                        : collect_installed_apps(env.roots, LibplistReader{});
  add_cache_discovery_candidates(draft, prefs, env, apps);
  add_leftover_candidates(draft, prefs, env, apps);
  add_trash_candidate(draft, prefs, env);
  return finish_deep_clean_plan(std::move(draft.groups), std::move(scanned_at));
}

}  // namespace pt
