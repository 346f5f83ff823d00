/*
 * Deletes a list of paths for the maintenance actions, sending each through the shared removal
 * checks before the permanent delete. remove_paths gathers a count and the first failure, and
 * unless_failed turns these into the action's final outcome.
 */
#include "system_optimization/maintenance_removal.hpp"

#include "removal/checked_act.hpp"
#include "util/fs/file_identity.hpp"

namespace pt {
namespace {

// Only ENOENT counts as missing. A path that cannot be read for another reason, such as a denied
// permission, still goes through the checks and can report its failure.
bool missing(const std::string& path) {
  auto facts = lstat_facts(path);
  return !facts && facts.error() == ENOENT;
}

}  // namespace

RemovalJob maintenance_removal_job(const MaintenanceRemovalScope& scope) {
  using C = RemovalCheck;
  return RemovalJob{
      .texts = kMaintenanceTexts,
      .checks = {C::excluded, C::present, C::not_a_link, C::canonical, C::in_roots,
                 C::real_in_roots, C::not_system, C::status_readable, C::pinned,
                 C::pinned_not_excluded},
      .excluded_entries = scope.excluded_entries,
      .roots = scope.roots,
      .system_roots = scope.system_roots,
  };
}

PathsRemoved remove_paths(const MaintenanceEnv& env, const std::vector<std::string>& paths,
                          const RemovalHooks& hooks) {
  const RemovalJob job = maintenance_removal_job(env.removal);
  PathsRemoved out;
  for (const auto& path : paths) {
    // Empty, relative and NUL-containing paths are passed over without a failure, like missing
    // ones.
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || missing(path))
      continue;
    RemovalSubject s;
    s.text = path;
    s.path = path;
    s.entry_itself = true;
    Status done = run_removal_checks(job, s, hooks);
    if (done) done = act_on_checked(job, s, RemovalAct::delete_permanently, nullptr, hooks);
    // Gone meanwhile: nothing was refused, and nothing is counted.
    if (!done && !missing(path) && !out.failure) out.failure = done.error();
    // Counted only once a fresh look confirms the entry is gone. If the first of three paths is
    // removed and the other two are refused, the count is 1 and the failure is the second path's.
    if (done && missing(path)) ++out.count;
  }
  return out;
}

ActionOutcome unless_failed(const PathsRemoved& removed, ActionOutcome applied) {
  if (!removed.failure) return applied;
  ActionOutcome failed = ActionOutcome::failed(*removed.failure);
  failed.metrics = std::move(applied.metrics);
  return failed;
}

}  // namespace pt
