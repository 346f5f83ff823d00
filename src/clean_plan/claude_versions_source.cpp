/*
 * Offers the older entries of ~/.local/share/claude/versions for removal and holds back the two
 * that sort highest by version. It sorts ascending, cuts the kept ones off the end, then walks the
 * rest backwards so that the newest of the old versions is offered first. An exclusion in the
 * preferences ends the work before the folder is even listed.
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

constexpr std::uint64_t kVersionSizeCap = 500'000;
constexpr std::size_t kVersionsKept = 2;

}  // namespace

void add_claude_version_candidates(PlanDraft& draft, const Prefs& prefs,
                                   const PlanEnvironment& env) {
  if (app_in_excluded_apps("Claude Code old version", "claude_old_versions", prefs.excludedApps))
    return;
  auto home = home_dir();
  if (!home) return;
  auto entries = existing_entries(path_join(*home, ".local/share/claude/versions"));
  std::stable_sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
    return version_sort_key(a) < version_sort_key(b);
  });
  // The sizes are unsigned, so without this return the subtraction below would wrap for fewer than
  // two entries. With five entries, resize leaves the three lowest, offered as third, second,
  // first.
  if (entries.size() <= kVersionsKept) return;
  entries.resize(entries.size() - kVersionsKept);
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    const std::string& path = *it;
    DeepCleanItem item = make_plan_candidate(path);
    std::string name = path_file_name(path);
    item.label = is_valid_utf8(name) ? "Claude Code old version · " + name
                                     : std::string("Claude Code old version");
    item.group_id = "developer-tools";
    item.kind = "known-cache";
    item.risk = Safety::safe;
    item.confidence = Confidence::high;
    item.evidence = {"Zorv 风格 Claude Code 旧版本保留策略"};
    item.reason = "Claude Code 保留的旧版本运行时，可在需要时重新安装。";
    item.default_selected = true;
    item.requires_confirmation = false;
    // The "zorv-preset:" prefix gives priority 30, so this item wins over a lower-ranked one for
    // the same file.
    item.rule_id = "zorv-preset:claude_old_versions";
    add_measured_item(draft, prefs, env, std::move(item), path, kVersionSizeCap);
  }
}

}  // namespace pt
