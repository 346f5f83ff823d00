#include "apps/uninstall_execution.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <set>

#include "apps/apps_home.hpp"
#include "apps/path_guards.hpp"
#include "apps/reserved_folders.hpp"
#include "apps/uninstall_plan.hpp"
#include "lib/prefs.hpp"
#include "removal/excluded_paths_at_removal.hpp"
#include "removal/trash_checked.hpp"
#include "util/ids.hpp"
#include "util/record_fields.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

std::vector<std::string> exclusion_entries(const Prefs& prefs) {
  std::vector<std::string> entries = prefs.excludedPaths;
  entries.insert(entries.end(), prefs.cleanWhitelistPaths.begin(), prefs.cleanWhitelistPaths.end());
  return entries;
}

// The checks of one selected candidate; the canonical path to move, or the failure.
Result<std::string> check_uninstall_item(const UninstallEnv& env, const UninstallCandidate& c,
                                         const Prefs& prefs, const ReservedFolders& reserved) {
  const std::string& p = c.fs_path;
  if (c.is_protected) return fail(c.protected_reason.value_or(kUninstallOutOfRange));
  auto entries = exclusion_entries(prefs);
  auto early = canonical_path(p);
  if (is_excluded_by_prefs(p, prefs) || excluded_path_inside(p, early.value_or(p), entries) ||
      (early && excluded_by_identity(*early, entries)))
    return fail(kUninstallExcludedAtRun);
  if (auto invalid = validate_user_path(c.path)) return fail(*invalid);
  struct stat own {};
  if (::lstat(p.c_str(), &own) != 0) return fail(kUninstallPathInaccessible + os_error_text(errno));
  if (S_ISLNK(own.st_mode)) return fail(kUninstallLinkRefused);
  bool bundle = is_allowed_app_bundle_path(env.roots, p);
  char* resolved = ::realpath(p.c_str(), nullptr);
  if (!resolved) return fail(kUninstallPathInaccessible + os_error_text(errno));
  std::string k(resolved);
  std::free(resolved);
  if (bundle) return k;
  if (is_protected_system_path(env.roots, k)) return fail(kUninstallSystemRefused);
  // Folders that hold many applications' data are never moved whole.
  if (reserved.contains(p) || reserved.contains(k)) return fail(kUninstallOutOfRange);
  if (is_user_data_path(k)) return k;
  return fail(kUninstallOutOfRange);
}

std::vector<CleanHistoryRuleRef> uninstall_rule_refs(const std::vector<UninstallItem>& removed) {
  std::map<std::pair<std::string, std::string>, std::uint64_t> counts;
  for (const auto& item : removed)
    if (item.rule_id && item.rule_version) ++counts[{*item.rule_id, *item.rule_version}];
  std::vector<CleanHistoryRuleRef> out;
  for (const auto& [key, count] : counts) out.push_back({key.first, key.second, count});
  return out;
}

}  // namespace

Result<ExecuteUninstallPlanRequest> read_execute_uninstall_request(const Json& value) {
  ObjectReader in(value, "struct ExecuteUninstallPlanRequest");
  if (in.error()) return fail(*in.error());
  ExecuteUninstallPlanRequest r;
  Status st;
  if (!(st = read_required(in, "appPath", r.app_path, read_string)) ||
      !(st = read_required(in, "selectedItemIds", r.selected_item_ids, read_string_list)))
    return fail(st.error());
  return r;
}

Result<UninstallOutcome> run_uninstall_job(const UninstallEnv& env,
                                           const ExecuteUninstallPlanRequest& request,
                                           const Prefs& prefs, const RemovalHooks& hooks) {
  auto plan = build_uninstall_plan(env, request.app_path, prefs);
  if (!plan) return fail(plan.error());
  std::string title = "卸载 " + plan->display_name;
  std::set<std::string> selected(request.selected_item_ids.begin(),
                                 request.selected_item_ids.end());
  std::set<std::string> known;
  for (const auto& c : plan->candidates) known.insert(c.id);
  std::string unknown;
  for (const auto& id : selected)
    if (!known.contains(id)) unknown += (unknown.empty() ? "" : ", ") + id;
  if (!unknown.empty()) return fail(kUninstallUnknownItems + unknown);

  ReservedFolders reserved(env.roots, apps_home_dir());
  UninstallOutcome out;
  UninstallResult& result = out.result;
  for (const auto& c : plan->candidates) {
    if (!selected.contains(c.id)) continue;
    UninstallItem item = uninstall_item_of(c);
    struct stat st {};
    // A path gone since the plan is passed over silently.
    if (c.fs_path.find('\0') != std::string::npos || ::stat(c.fs_path.c_str(), &st) != 0) continue;
    auto checked = check_uninstall_item(env, c, prefs, reserved);
    Status moved = checked ? Status{} : fail(checked.error());
    if (checked) {
      auto target = pin_checked_target(c.fs_path, *checked);
      if (!target) {
        moved = fail(kUninstallTrashFailed + target.error().text);
      } else if (!env.trash) {
        moved = fail(std::string(kUninstallTrashFailed) + kNotAvailableHere);
      } else if (auto done = move_checked_to_trash(*env.trash, *target, hooks); !done) {
        moved = fail(kUninstallTrashFailed + done.error().text);
      }
    }
    if (!moved) {
      result.failed_items.push_back({std::move(item), moved.error()});
      continue;
    }
    result.freed_bytes = saturating_add(result.freed_bytes, c.size_bytes);
    result.removed_items.push_back(std::move(item));
  }

  CleanHistoryEntry& h = out.history;
  h.id = uuid_v4();
  h.kind = "uninstall";
  h.title = title;
  h.completed_at = rfc3339_utc(std::chrono::system_clock::now());
  h.freed_bytes = result.freed_bytes;
  h.item_count = result.removed_items.size() + result.failed_items.size();
  h.succeeded_count = result.removed_items.size();
  h.failed_count = result.failed_items.size();
  for (const auto& item : result.removed_items)
    h.items.push_back(CleanHistoryItem{item.path, item.label, item.path, item.size_bytes,
                                       item.safety, item.kind, item.rule_id, item.rule_version});
  for (const auto& f : result.failed_items)
    h.failures.push_back(make_clean_failure(f.item.path, f.item.path, f.error));
  h.rules = uninstall_rule_refs(result.removed_items);
  return out;
}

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
