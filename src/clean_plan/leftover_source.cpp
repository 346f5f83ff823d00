/*
 * Looks in ~/Library/Application Support for folders that no installed application seems to own.
 * Each entry passes a chain of tests: exclusions, Apple names, known data paths, application
 * names, a reverse-domain prefix and age. One failed test drops the entry, and what remains is
 * offered unselected, because a missing match is only a hint that the application is gone.
 */
#include <algorithm>
#include <chrono>

#include "clean_plan/plan_listing.hpp"
#include "clean_plan/plan_name_keys.hpp"
#include "clean_plan/plan_sources.hpp"
#include "lib/exclusions.hpp"
#include "lib/prefs.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::size_t kLeftoverEntryLimit = 250;
constexpr std::uint64_t kLeftoverSizeCap = 80'000;
constexpr std::int64_t kLeftoverMinAgeSeconds = 2'592'000;  // 30 days

// Both directions matter: a folder inside an application's data path belongs to it, and a folder
// that holds such a path would take the live data along if removed.
bool related_to_any(const std::string& path, const std::vector<std::string>& data_paths) {
  return std::any_of(data_paths.begin(), data_paths.end(), [&](const std::string& p) {
    return path_equal_or_under(path, p) || path_equal_or_under(p, path);
  });
}

// The time is that of the folder itself, not of the files below it. Casting to seconds rounds
// down, so an age of 2,591,999.9 seconds is still too recent. Without a usable modification time
// the folder counts as not old enough.
bool old_enough(const WalkFacts& facts, SystemTime now) {
  if (!facts.ok() || !facts.has_mtime) return false;
  using namespace std::chrono;
  auto modified = seconds(facts.mtime_sec) + nanoseconds(facts.mtime_nsec);
  auto elapsed = duration_cast<nanoseconds>(now.time_since_epoch()) - modified;
  if (elapsed < nanoseconds::zero()) return false;  // in the future
  return duration_cast<seconds>(elapsed).count() >= kLeftoverMinAgeSeconds;
}

}  // namespace

void add_leftover_candidates(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env,
                             const std::vector<AppBundleInfo>& apps) {
  auto home = home_dir();
  if (!home) return;
  auto data_paths = installed_app_support_paths(env.roots, apps);
  auto entries = folder_entries(path_join(*home, "Library/Application Support"));
  // The limit applies to the raw listing, before any test, so entries that are skipped later also
  // use up places.
  if (entries.size() > kLeftoverEntryLimit) entries.resize(kLeftoverEntryLimit);
  for (const auto& path : entries) {
    std::string name = path_file_name(path);
    if (!is_valid_utf8(name)) continue;
    if (!walk_stat(path).is_dir() || name.starts_with('.')) continue;
    if (app_in_excluded_apps(name, name, prefs.excludedApps)) continue;
    std::string lower = ascii_lower(name);
    if (lower == "apple" || lower.starts_with("com.apple.")) continue;
    if (related_to_any(path, data_paths)) continue;
    if (std::any_of(apps.begin(), apps.end(),
                    [&](const AppBundleInfo& app) { return app_matches_folder_name(app, name); }))
      continue;
    // A plain name such as "Foo Tool" is not offered even when no application matches it; only
    // names shaped like bundle identifiers go on.
    if (!(lower.starts_with("com.") || lower.starts_with("org.") || lower.starts_with("net.") ||
          lower.starts_with("io.")))
      continue;
    if (!old_enough(walk_stat(path), env.now)) continue;
    DeepCleanItem item = make_plan_candidate(path);
    item.label = "卸载残留 · " + name;
    item.evidence = {"Zorv 风格 Application Support 孤儿目录检测"};
    item.reason =
        "该 Application Support "
        "目录未匹配到当前已安装应用，可能是卸载残留；删除前建议确认不再需要。";
    item.group_id = "app-leftovers";
    item.kind = "app-leftover";
    item.risk = Safety::careful;
    item.confidence = Confidence::medium;
    item.default_selected = false;
    item.requires_confirmation = true;
    item.rule_id = "zorv-app-leftover";
    // An empty folder stays out: add_item_to_group drops a size of 0.
    add_measured_item(draft, prefs, env, std::move(item), path, kLeftoverSizeCap);
  }
}

}  // namespace pt
