#include "clean_plan/build_deep_clean_plan.hpp"

#include "apps/installed_apps.hpp"
#include "clean_plan/plan_folder_sizes.hpp"
#include "clean_plan/plan_sources.hpp"
#include "platform/libplist_reader.hpp"

namespace pt {
namespace {

void run_plan_sources(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env,
                      const std::vector<AppBundleInfo>& apps) {
  add_preset_candidates(draft, prefs, env);
  add_claude_version_candidates(draft, prefs, env);
  add_installer_candidates(draft, prefs, env);
  add_cache_discovery_candidates(draft, prefs, env, apps);
  add_leftover_candidates(draft, prefs, env, apps);
  add_trash_candidate(draft, prefs, env);
}

}  // namespace

DeepCleanPlan build_deep_clean_plan(const Prefs& prefs, const PlanEnvironment& env) {
  std::string scanned_at = rfc3339_utc(env.now);
  // Read once for the two sources that need them.
  auto apps = env.plist ? collect_installed_apps(env.roots, *env.plist)
                        : collect_installed_apps(env.roots, LibplistReader{});
  // The sources run once; the folders they measure are sized meanwhile on other
  // threads, and their items enter the plan afterwards in the order offered, judged
  // against the protection rules while the last sizes come in.
  PlanFolderSizes folder_sizes(env.runner, env.du_program);
  PlanEnvironment measuring = env;
  measuring.folder_sizes = &folder_sizes;
  PlanDraft draft;
  run_plan_sources(draft, prefs, measuring, apps);
  judge_waiting_items(draft, prefs);
  settle_plan_draft(draft, prefs, folder_sizes.sizes());
  return finish_deep_clean_plan(std::move(draft.groups), std::move(scanned_at));
}

}  // namespace pt
