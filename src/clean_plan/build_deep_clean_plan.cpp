#include "clean_plan/build_deep_clean_plan.hpp"

#include "apps/installed_apps.hpp"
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
  // The sources measure folders one by one; a first run finds out which (nothing a
  // source decides before its measure depends on another measure), so the folders are
  // measured at once and the real run reads their sizes.
  std::vector<PlanSizeRequest> requests;
  PlanEnvironment noting = env;
  noting.size_requests = &requests;
  PlanDraft scratch;
  run_plan_sources(scratch, prefs, noting, apps);
  PlanEnvironment measured = env;
  measured.sizes_ahead = std::make_shared<const PlanSizes>(measure_plan_sizes(requests, env));

  PlanDraft draft;
  run_plan_sources(draft, prefs, measured, apps);
  return finish_deep_clean_plan(std::move(draft.groups), std::move(scanned_at));
}

}  // namespace pt
