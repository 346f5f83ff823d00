/*
 * Turns preset rows into plan items. A row whose title or id is excluded is passed over; otherwise
 * its patterns are reduced to distinct, existing paths that do not nest, and each becomes an item
 * with the row's group, risk and reason. A row with no such path adds nothing. Items reach the
 * draft in row order, then path order, which settles who claims a path first.
 */
#include <algorithm>
#include <unordered_set>

#include "clean_plan/plan_sources.hpp"
#include "lib/exclusions.hpp"
#include "lib/prefs.hpp"
#include "scanner/clean_presets.hpp"
#include "scanner/scan_paths.hpp"
#include "util/byte_path.hpp"
#include "util/fs/file_identity.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kPresetSizeCap = 500'000;

std::string plan_group_of(const std::string& preset_group) {
  for (const char* id :
       {"browsers", "applications", "developer-tools", "user-essentials", "installer-cache"})
    if (preset_group == id) return id;
  return "app-cache";
}

// Existing paths (links followed), one per file identity, then sorted by text with
// every path inside an earlier kept one dropped.
std::vector<std::string> preset_paths(const CleanPreset& row) {
  std::vector<std::string> kept;
  std::unordered_set<std::string> keys;
  for (auto& path : expand_home_patterns(row.paths)) {
    if (!stat_facts(path)) continue;
    // Of several spellings of one file, the first in expansion order is kept.
    if (keys.insert(path_identity_key(path)).second) kept.push_back(std::move(path));
  }
  // Sorting puts a folder before what lies in it, so one pass is enough.
  std::sort(kept.begin(), kept.end());
  std::vector<std::string> out;
  for (auto& path : kept) {
    // Checks all kept paths, not just the last: "/a-b" sorts between "/a" and "/a/b".
    bool inside = std::any_of(out.begin(), out.end(),
                              [&](const std::string& k) { return path_equal_or_under(path, k); });
    if (!inside) out.push_back(std::move(path));
  }
  return out;
}

}  // namespace

void add_preset_candidates(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env) {
  for (const auto& row : clean_presets()) {
    if (app_in_excluded_apps(row.title, row.id, prefs.excludedApps)) continue;
    auto paths = preset_paths(row);
    Safety risk = preset_safety(row);
    bool safe = risk == Safety::safe;
    for (const auto& path : paths) {
      DeepCleanItem item = make_plan_candidate(path);
      // Counted after duplicates and nested paths are gone; with several left, the file name tells
      // the labels apart.
      if (paths.size() == 1) {
        item.label = row.title;
      } else {
        std::string name = path_file_name(path);
        item.label =
            row.title + " · " + (name.empty() || !is_valid_utf8(name) ? "known-cache" : name);
      }
      item.group_id = plan_group_of(row.group);
      item.kind = "known-cache";
      item.risk = risk;
      item.confidence = Confidence::high;
      item.evidence = {"内置预设: " + row.id};
      item.reason = row.description;
      // The row can only tighten these: an item that is not safe starts unselected and asks for
      // confirmation whatever the row says.
      item.default_selected = safe && row.default_selected;
      item.requires_confirmation = !safe || row.requires_confirmation;
      item.rule_id = "zorv-preset:" + row.id;
      add_measured_item(draft, prefs, env, std::move(item), path, kPresetSizeCap);
    }
  }
}

}  // namespace pt
