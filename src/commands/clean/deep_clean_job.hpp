#pragma once
// The one-click execution: the plan is built again from the file system, the selected
// ids are looked up in it (one unknown id refuses the whole request), and the items
// are checked and moved to the Trash one by one. The Trash item is emptied instead,
// before any other item is moved, and only of the entries the plan shown last saw
// there: the request carries ids only, and the fresh plan would see entries that
// reached the Trash after the user looked.
#include <cstdint>
#include <string>
#include <vector>

#include "clean_plan/plan_environment.hpp"
#include "commands/clean/check_plan_item.hpp"
#include "lib/clean_failure.hpp"
#include "lib/prefs.hpp"
#include "removal/checked_target.hpp"
#include "util/json.hpp"

namespace pt {

struct AppContext;

inline constexpr const char* kDeepCleanProgressEvent = "deep-clean-progress";
// The Trash item when the plan shown last has none: nothing is removed.
inline constexpr const char* kTrashItemNotShown =
    "清空废纸篓失败: 该项目不在最近显示的一键清理计划中，未删除任何内容";

struct DeepCleanRemovedItem {
  std::string item_id;
  std::string path;
  std::string label;
  std::string kind;
  std::uint64_t size_bytes = 0;  // measured right before the move
};

struct DeepCleanResult {
  std::string job_id;
  std::uint64_t cleaned_bytes = 0;
  std::uint64_t succeeded_count = 0;
  std::uint64_t failed_count = 0;
  std::vector<DeepCleanRemovedItem> removed_items;
  std::vector<CleanFailure> failed_items;
};

Json deep_clean_result_to_json(const DeepCleanResult& result);

// The argument "request": {"selectedItemIds": [...]} or [[...]].
Result<std::vector<std::string>> read_execute_deep_clean_request(const Json& value);

// What every item of one execution shares.
struct PlanItemRun {
  const AppContext& ctx;
  const PlanEnvironment& env;
  const Prefs& prefs;
  CleanRoots roots;
  TrashFolder trash;
  const RemovalHooks& hooks;
  const DeepCleanPlan* shown;  // the plan shown last; none before the first
};

// One plan item through the removal pipeline, then moved to the Trash; the size
// measured by the checks, or the failure text. The Trash item is emptied instead, of
// the entries the shown plan's item saw, and counts at most that item's size (nothing
// when no entry went).
Result<std::uint64_t> execute_plan_item(const PlanItemRun& run, const DeepCleanItem& item);

// "清理计划包含未知项目: {ids}" when a selected id is not in the fresh plan (nothing
// is moved, no event is sent, no history written). The shown plan is the state's.
Result<DeepCleanResult> run_deep_clean_job(const AppContext& ctx, const PlanEnvironment& env,
                                           const Prefs& prefs,
                                           const std::vector<std::string>& selected_ids,
                                           const RemovalHooks& hooks = {});

}  // namespace pt
