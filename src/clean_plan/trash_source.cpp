/*
 * Offers the user's trash folder as one item of a clean plan, not preselected and marked as
 * needing confirmation. An unset folder, or one that cannot be stat'ed, adds nothing.
 */
#include "clean_plan/plan_sources.hpp"
#include "removal/entry_snapshot.hpp"
#include "util/dir_listing.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kTrashSizeCap = 120'000;

}  // namespace

void add_trash_candidate(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env) {
  if (env.trash_folder.empty() || !walk_stat(env.trash_folder).ok()) return;
  DeepCleanItem item = make_plan_candidate(env.trash_folder);
  item.label = "废纸篓";
  item.evidence = {"当前用户废纸篓目录"};
  item.reason = "清空废纸篓会让其中项目不再能从废纸篓恢复。";
  item.group_id = "trash";
  item.kind = "trash";
  // Taken while the plan is built, so the item carries the entries present at that moment.
  item.trash_entries = snapshot_entries(env.trash_folder);
  item.risk = Safety::careful;
  item.confidence = Confidence::high;
  item.default_selected = false;
  item.requires_confirmation = true;
  item.rule_id = "user-trash";
  add_measured_item(draft, prefs, env, std::move(item), env.trash_folder, kTrashSizeCap);
}

}  // namespace pt
