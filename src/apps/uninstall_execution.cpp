/*
 * Carries out an uninstall request. run_uninstall_job rebuilds the plan from the application path,
 * refuses the whole request if a selected id is not in it, then sends each selected candidate
 * through the removal checks and on to the Trash. A failed item does not stop the others: it is
 * recorded with its error. The counts and items then become a history entry, which is stored
 * before the outcome is returned.
 */
#include "apps/uninstall_execution.hpp"

#include <set>

#include "apps/apps_home.hpp"
#include "apps/path_guards.hpp"
#include "apps/uninstall_plan.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/clean_rule_refs.hpp"
#include "lib/prefs.hpp"
#include "removal/checked_act.hpp"
#include "util/ids.hpp"
#include "util/record_fields.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {

// The pipeline's defaults, but for these.
const RemovalTexts kUninstallTexts = removal_texts({
    .excluded = kUninstallExcludedAtRun,
    .link = kUninstallLinkRefused,
    .system_path = kUninstallSystemRefused,
    .out_of_scope = kUninstallOutOfRange,
    .pin_failed = kUninstallTrashFailed,
    .act_failed = kUninstallTrashFailed,
    .act_target_changed = kUninstallTrashFailed,
});

// The scope test keeps references to env and reserved, so both must outlive the returned job. The
// excluded entries are worked out here, when the job is built.
RemovalJob uninstall_removal_job(const UninstallEnv& env, const Prefs& prefs,
                                 const ReservedFolders& reserved) {
  using C = RemovalCheck;
  return RemovalJob{
      .texts = kUninstallTexts,
      .checks = {C::text_valid, C::marked_protected, C::excluded, C::not_a_link, C::canonical,
                 C::not_system, C::in_scope, C::pinned, C::pinned_not_excluded},
      .excluded_entries = excluded_and_whitelisted(prefs),
      .system_roots = env.roots,
      // An application bundle in an applications folder, or the user's data; folders
      // that hold many applications' data are never moved whole.
      .in_scope =
          [&env, &reserved](const RemovalSubject& s) {
            // An allowed bundle is accepted on the path as given, before the user-data test that
            // it need not pass. The lines below dereference s.canonical, so the canonical check
            // has to stay ahead of in_scope in the list.
            if (is_allowed_app_bundle_path(env.roots, s.path)) return true;
            if (reserved.contains(s.path) || reserved.contains(*s.canonical)) return false;
            return is_user_data_path(*s.canonical);
          },
  };
}

Result<bool> move_uninstall_candidate(const UninstallEnv& env, const UninstallCandidate& c,
                                      const Prefs& prefs, const ReservedFolders& reserved,
                                      const RemovalHooks& hooks) {
  // A path gone since the plan is passed over silently.
  if (!stat_facts(c.fs_path)) return false;
  // Built afresh for each candidate, from the same preferences and reserved folders.
  RemovalJob job = uninstall_removal_job(env, prefs, reserved);
  RemovalSubject s;
  s.text = c.path;
  s.path = c.fs_path;
  // Hands the plan's verdict to the marked_protected check, so a protected item is refused with
  // the plan's reason even if its id was selected.
  if (c.is_protected) s.marked_protected = c.protected_reason.value_or(kUninstallOutOfRange);
  // The same subject goes through both calls, because the checks fill in what later steps use,
  // such as the canonical path. The move is not tried once a check has failed.
  Status moved = run_removal_checks(job, s, hooks);
  if (moved) moved = act_on_checked(job, s, RemovalAct::move_to_trash, env.trash.get(), hooks);
  if (!moved) return fail(moved.error());
  return true;
}

Result<ExecuteUninstallPlanRequest> read_execute_uninstall_request(const Json& value) {
  ObjectReader in(value, "struct ExecuteUninstallPlanRequest");
  if (in.error()) return fail(*in.error());
  ExecuteUninstallPlanRequest r;
  Status st;
  // The chain stops at the first field that fails, and st then holds that field's error.
  if (!(st = read_required(in, "appPath", r.app_path, read_string)) ||
      !(st = read_required(in, "selectedItemIds", r.selected_item_ids, read_string_list)))
    return fail(st.error());
  return r;
}

Result<UninstallOutcome> run_uninstall_job(const UninstallEnv& env,
                                           const ExecuteUninstallPlanRequest& request,
                                           const Prefs& prefs, const RemovalHooks& hooks) {
  // Rebuilt rather than taken from the caller: the request carries only ids, so paths, sizes and
  // protection come from the disk as it is now.
  auto plan = build_uninstall_plan(env, request.app_path, prefs);
  if (!plan) return fail(plan.error());
  std::string title = "卸载 " + plan->display_name;
  // A set, so an id sent twice is moved once and named once if unknown.
  std::set<std::string> selected(request.selected_item_ids.begin(),
                                 request.selected_item_ids.end());
  std::set<std::string> known;
  for (const auto& c : plan->candidates) known.insert(c.id);
  // Collects all unknown ids before failing, joined as "a, b", so one message names them together.
  // This stands ahead of the first move, so a stale selection leaves the disk untouched.
  std::string unknown;
  for (const auto& id : selected)
    if (!known.contains(id)) unknown += (unknown.empty() ? "" : ", ") + id;
  if (!unknown.empty()) return fail(kUninstallUnknownItems + unknown);

  ReservedFolders reserved(env.roots, apps_home_dir());
  UninstallOutcome out;
  UninstallResult& result = out.result;
  // Follows the plan's order, not the request's.
  for (const auto& c : plan->candidates) {
    if (!selected.contains(c.id)) continue;
    UninstallItem item = uninstall_item_of(c);
    auto moved = move_uninstall_candidate(env, c, prefs, reserved, hooks);
    // The result has three states: an error is a failed item, true a moved one, and false a path
    // already gone, which enters neither list and adds no bytes.
    if (moved && !*moved) continue;
    if (!moved) {
      result.failed_items.push_back({std::move(item), moved.error()});
      continue;
    }
    // Adds the size measured for the plan, since the item has already left its place.
    result.freed_bytes = saturating_add(result.freed_bytes, c.size_bytes);
    result.removed_items.push_back(std::move(item));
  }

  CleanHistoryEntry& h = out.history;
  h.id = uuid_v4();
  h.kind = "uninstall";
  h.title = title;
  h.completed_at = rfc3339_utc(std::chrono::system_clock::now());
  h.freed_bytes = result.freed_bytes;
  // Paths already gone are not counted: with five selected, one gone and one refused, this is 4,
  // with 3 succeeded and 1 failed.
  h.item_count = result.removed_items.size() + result.failed_items.size();
  h.succeeded_count = result.removed_items.size();
  h.failed_count = result.failed_items.size();
  // Filled by position: the path text serves as both the first and the third field.
  for (const auto& item : result.removed_items)
    h.items.push_back(CleanHistoryItem{item.path, item.label, item.path, item.size_bytes,
                                       item.safety, item.kind, item.rule_id, item.rule_version});
  for (const auto& f : result.failed_items)
    h.failures.push_back(make_clean_failure(f.item.path, f.item.path, f.error));
  h.rules = clean_rule_refs(result.removed_items, RuleRefOrder::by_id);
  // A failure is logged by the store; the items were already moved.
  (void)store_clean_history_entry(h, history_retention(prefs));
  return out;
}

// Each failure nests the item's short record beside its error text.
Json uninstall_result_to_json(const UninstallResult& result) {
  Json out = Json::object();
  out["removedItems"] = uninstall_items_to_json(result.removed_items);
  Json failed = Json::array();
  for (const auto& f : result.failed_items) {
    Json one = Json::object();
    one["item"] = uninstall_item_to_json(f.item);
    one["error"] = f.error;
    failed.push_back(std::move(one));
  }
  out["failedItems"] = std::move(failed);
  out["freedBytes"] = result.freed_bytes;
  return out;
}

}  // namespace pt
