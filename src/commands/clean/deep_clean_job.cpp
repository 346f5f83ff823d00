/*
 * Runs the one-click clean: it rebuilds the plan, matches the selected ids against it and handles
 * the items one after another. Each item goes through the removal checks and is then moved to the
 * Trash, or, if it is the Trash item, has the entries the user was shown emptied. Sizes and
 * failures gather in one result, which feeds the progress events, the history entry and the
 * answer. An unknown id ends the job before anything is touched, whereas a failing item is
 * recorded and the rest continue.
 */
#include "commands/clean/deep_clean_job.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>

#include "clean_plan/build_deep_clean_plan.hpp"
#include "commands/clean/check_plan_item.hpp"
#include "commands/clean/clean_progress.hpp"
#include "commands/clean/empty_trash_folder.hpp"
#include "commands/clean/forget_cleaned_items.hpp"
#include "commands/clean/shown_plans.hpp"
#include "lib/app_context.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/clean_rule_refs.hpp"
#include "removal/checked_act.hpp"
#include "util/exception_text.hpp"
#include "util/ids.hpp"
#include "util/record_array_form.hpp"
#include "util/record_reader.hpp"
#include "util/saturating.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

Json removed_item_to_json(const DeepCleanRemovedItem& item) {
  Json out = Json::object();
  out["itemId"] = item.item_id;
  out["path"] = item.path;
  out["label"] = item.label;
  out["kind"] = item.kind;
  out["sizeBytes"] = item.size_bytes;
  return out;
}

// The entries of `shown` (the Trash item as the user saw it) that are still there.
// The size counted: what the checks measured, at most the size shown, and nothing
// when no entry went.
Result<std::uint64_t> empty_trash_item(const PlanItemRun& run, const DeepCleanItem& shown,
                                       const RemovalSubject& checked) {
  // The hook runs in the gap between the checks and the emptying, with the pinned target, so a
  // caller can observe or change things at that moment.
  if (run.hooks.between_check_and_act) run.hooks.between_check_and_act(*checked.target);
  if (!run.ctx.trash) return fail(std::string("清空废纸篓失败: ") + kNotAvailableHere);
  auto emptied = empty_trash_folder(*checked.target, shown.trash_entries, *run.ctx.trash);
  if (!emptied) return fail("清空废纸篓失败: " + emptied.error());
  // Nothing was removed, so no bytes are credited even though the checks measured a size; the item
  // still counts as succeeded.
  if (*emptied == 0) return std::uint64_t{0};
  // The smaller value avoids crediting entries added since the plan was shown: 500 measured
  // against 300 shown counts 300, and 200 against 300 counts 200.
  return std::min(checked.measured_size, shown.size_bytes);
}

}  // namespace

// Checks and acts on one item, returning the bytes to credit. `item` comes from the rebuilt plan,
// while `run.shown` is the plan the user last saw.
Result<std::uint64_t> execute_plan_item(const PlanItemRun& run, const DeepCleanItem& item) {
  const bool trash_item = is_trash_item(item, run.trash);
  const DeepCleanItem* shown = trash_item ? plan_item(run.shown, item.id) : nullptr;
  // Emptying can't be undone, so it is refused unless the shown plan held this same Trash item.
  if (trash_item && (!shown || !is_trash_item(*shown, run.trash))) return fail(kTrashItemNotShown);
  // The Trash may have changed since it was shown, so its checks and size use the shown copy;
  // other items use the rebuilt plan's data.
  const DeepCleanItem& subject_item = trash_item ? *shown : item;
  RemovalJob removal = plan_removal_job(subject_item, run.prefs, run.roots, run.trash, run.env);
  RemovalSubject subject = plan_removal_subject(subject_item);
  Status done = run_removal_checks(removal, subject, run.hooks);
  if (!done) return fail(done.error());
  if (trash_item) return empty_trash_item(run, *shown, subject);
  // The same subject is passed on, because the checks have filled in its pinned target and
  // measured size.
  done =
      act_on_checked(removal, subject, RemovalAct::move_to_trash, run.ctx.trash.get(), run.hooks);
  if (!done) return fail(done.error());
  return subject.measured_size;
}

Json deep_clean_result_to_json(const DeepCleanResult& result) {
  Json removed = Json::array();
  for (const auto& item : result.removed_items) removed.push_back(removed_item_to_json(item));
  Json out = Json::object();
  out["jobId"] = result.job_id;
  out["cleanedBytes"] = result.cleaned_bytes;
  out["succeededCount"] = result.succeeded_count;
  out["failedCount"] = result.failed_count;
  out["removedItems"] = std::move(removed);
  write_clean_failures(out, "failedItems", result.failed_items);
  return out;
}

Result<std::vector<std::string>> read_execute_deep_clean_request(const Json& value) {
  auto object =
      record_as_object(value, "struct ExecuteDeepCleanPlanRequest", {"selectedItemIds"}, 1);
  if (!object) return fail(object.error());
  ObjectReader reader(*object, "struct ExecuteDeepCleanPlanRequest");
  if (reader.error()) return fail(*reader.error());
  auto ids = reader.required("selectedItemIds");
  // A missing selectedItemIds is an error, not an empty selection.
  if (!ids) return fail(ids.error());
  return read_string_list(**ids);
}

Result<DeepCleanResult> run_deep_clean_job(const AppContext& ctx, const PlanEnvironment& env,
                                           const Prefs& prefs,
                                           const std::vector<std::string>& selected_ids,
                                           const RemovalHooks& hooks) {
  // Paths and sizes come from this fresh plan; the request supplies nothing but ids.
  DeepCleanPlan plan = build_deep_clean_plan(prefs, env);
  DeepCleanResult result;
  result.job_id = uuid_v4();

  // The map points into `plan`, so its groups must stay unchanged while the ids are looked up. If
  // two items shared an id, the first would be kept.
  std::map<std::string, const DeepCleanItem*> by_id;
  for (const auto& group : plan.groups)
    for (const auto& item : group.items) by_id.emplace(item.id, &item);
  // A set reports each unknown id once and in sorted order: x, c, x is listed as "c, x".
  std::set<std::string> missing;
  for (const auto& id : selected_ids)
    if (!by_id.contains(id)) missing.insert(id);
  if (!missing.empty()) {
    std::string list;
    for (const auto& id : missing) list += (list.empty() ? "" : ", ") + id;
    return fail("清理计划包含未知项目: " + list);
  }

  // Request order; an id given twice runs twice.
  std::vector<DeepCleanItem> work;
  // Items are copied, so reordering `work` below leaves the plan alone. The lookup can't miss, as
  // unknown ids have already ended the job.
  for (const auto& id : selected_ids) work.push_back(*by_id.at(id));

  // Held here for the whole run, because `run` gets just a raw pointer to the shown plan.
  const auto shown = last_shown_plan(*ctx.state);
  const PlanItemRun run{ctx,   env,        prefs, clean_roots(ctx.roots), trash_folder_of(env),
                        hooks, shown.get()};
  const TrashFolder& trash = run.trash;
  // The Trash is emptied before anything is moved into it: what this run moves there
  // stays restorable, and no byte is counted twice.
  std::stable_partition(work.begin(), work.end(),
                        [&](const DeepCleanItem& item) { return is_trash_item(item, trash); });
  // An empty selection divides by 1 rather than 0; it sends just the final event and still writes
  // a history entry.
  const float d = static_cast<float>(work.empty() ? 1 : work.size());
  // Reads the running totals by reference at each call, so an event reports what is done so far
  // and the most recent failure, even if later items succeeded.
  auto progress = [&](float value, const char* phase, std::optional<std::string> current) {
    CleanProgressEvent event{result.job_id,
                             value,
                             phase,
                             std::move(current),
                             result.cleaned_bytes,
                             result.failed_items.size(),
                             result.failed_items.empty()
                                 ? std::nullopt
                                 : std::optional<std::string>(result.failed_items.back().reason)};
    ctx.emit(kDeepCleanProgressEvent, clean_progress_to_json(event));
  };
  std::vector<CleanHistoryItem> history_items;

  for (std::size_t i = 0; i < work.size(); ++i) {
    const DeepCleanItem& item = work[i];
    // Sent before the item is handled: four items give 0, 0.25, 0.5 and 0.75, and 1 comes with the
    // final event. The item's own bytes first appear in the next event.
    progress(static_cast<float>(i) / d, kPhaseMoveToTrash, item.path);
    // Whatever escapes one item is that item's failure: the job goes on, and the page
    // still gets its final event.
    try {
      auto done = execute_plan_item(run, item);
      if (!done) {
        result.failed_items.push_back(make_clean_failure(item, done.error()));
        // A failed item reaches neither the removed list nor `history_items`, so it is not
        // forgotten from the scan results.
        continue;
      }
      const std::uint64_t size = *done;
      // The sum stops at the largest value instead of wrapping round to a small one.
      result.cleaned_bytes = saturating_add(result.cleaned_bytes, size);
      result.removed_items.push_back(
          DeepCleanRemovedItem{item.id, item.path, item.label, item.kind, size});
      history_items.push_back(CleanHistoryItem{item.id, item.label, item.path, size, item.risk,
                                               item.kind, item.rule_id, item.rule_version});
    } catch (...) {
      result.failed_items.push_back(make_clean_failure(item, current_exception_text()));
    }
  }
  result.succeeded_count = result.removed_items.size();
  result.failed_count = result.failed_items.size();
  // Forgotten and recorded before the final event, so a page that reloads the scan or
  // reads the history on it sees the run's outcome.
  forget_cleaned_items(ctx, history_items);
  CleanHistoryEntry entry;
  entry.id = result.job_id;
  entry.kind = "deep-clean";
  entry.title = "一键清理";
  entry.completed_at = rfc3339_utc(std::chrono::system_clock::now());
  entry.freed_bytes = result.cleaned_bytes;
  // Counts what was attempted, failures and repeated ids included, unlike `items`, which holds
  // what was removed.
  entry.item_count = work.size();
  entry.succeeded_count = result.succeeded_count;
  entry.failed_count = result.failed_count;
  // The list is moved away here, so forget_cleaned_items has to use it before this point.
  entry.items = std::move(history_items);
  entry.failures = result.failed_items;
  // Tallied over `work`, so the rules of failed items are counted too.
  entry.rules = clean_rule_refs(work);
  // A failure is logged by the store; the items are already gone.
  (void)store_clean_history_entry(entry, history_retention(prefs));
  // Sent even when items failed; the event then carries the failure count and the last reason.
  progress(1.0f, kPhaseDone, std::nullopt);
  return result;
}

}  // namespace pt
