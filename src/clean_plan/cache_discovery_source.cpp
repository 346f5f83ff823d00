/*
 * Turns the entries of ~/Library/Caches into cleanup items, one per entry. Two key lists built
 * from the installed applications and the preferences steer the loop: a hit in the excluded list
 * skips the entry, a hit in the other raises its confidence. Sizes are requested last, so a
 * skipped entry costs no measuring.
 */
#include <algorithm>

#include "clean_plan/plan_listing.hpp"
#include "clean_plan/plan_name_keys.hpp"
#include "clean_plan/plan_sources.hpp"
#include "lib/exclusions.hpp"
#include "lib/prefs.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kDiscoverySizeCap = 80'000;

// Containment counts in either direction: the key "com.foo.app" matches the folder
// "com.foo.app.helper" and also the folder "foo". The comparison is exact, so keys must already be
// lower-case, and an empty key would match every name.
bool matches_any_key(const std::vector<std::string>& keys, const std::string& lower) {
  return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
    return key.find(lower) != std::string::npos || lower.find(key) != std::string::npos;
  });
}

}  // namespace

void add_cache_discovery_candidates(PlanDraft& draft, const Prefs& prefs,
                                    const PlanEnvironment& env,
                                    const std::vector<AppBundleInfo>& apps) {
  auto home = home_dir();
  if (!home) return;
  auto keys = installed_app_keys(apps, prefs);
  auto excluded_keys = excluded_app_keys(apps, prefs);
  for (const auto& path : folder_entries(path_join(*home, "Library/Caches"))) {
    std::string name = path_file_name(path);
    if (!is_valid_utf8(name) || name.starts_with('.')) continue;
    std::string lower = unicode_lower(name);
    // The caches of an application the user excluded stay out of the plan, as they
    // do in the scan and the other sources.
    if (app_in_excluded_apps(name, name, prefs.excludedApps) ||
        matches_any_key(excluded_keys, lower))
      continue;
    bool apple = lower.starts_with("com.apple.");
    DeepCleanItem item = make_plan_candidate(path);
    item.label = name;
    item.evidence = {"来自 ~/Library/Caches"};
    item.group_id = "app-cache";
    item.kind = "app-cache";
    // The apple flag plays no part here: an unmatched "com.apple.x" still gets medium through its
    // "com." prefix.
    item.confidence = matches_any_key(keys, lower) ? Confidence::high
                      : lower.starts_with("com.")  ? Confidence::medium
                                                   : Confidence::low;
    item.risk = apple ? Safety::careful : Safety::safe;
    item.default_selected = !apple;
    item.requires_confirmation = apple;
    item.reason =
        apple ? "系统命名缓存需要用户确认后再清理。" : "用户应用缓存通常可由应用重新生成。";
    // This rule id has the lowest priority and lets is_container drop the folder when another item
    // lies inside it.
    item.rule_id = "app-cache-discovery";
    add_measured_item(draft, prefs, env, std::move(item), path, kDiscoverySizeCap);
  }
}

}  // namespace pt
