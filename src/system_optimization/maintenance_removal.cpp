#include "system_optimization/maintenance_removal.hpp"

#include "removal/checked_act.hpp"
#include "util/fs/file_identity.hpp"

namespace pt {
namespace {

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
    if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos || missing(path))
      continue;
    RemovalSubject s;
    s.text = path;
    s.path = path;
    s.entry_itself = true;
    if (Status checked = run_removal_checks(job, s, hooks); !checked) {
      // Gone while it was checked: nothing to refuse.
      if (!missing(path) && !out.refusal) out.refusal = checked.error();
      continue;
    }
    if (act_on_checked(job, s, RemovalAct::delete_permanently, nullptr, hooks) && missing(path))
      ++out.count;
  }
  return out;
}

ActionOutcome unless_refused(const PathsRemoved& removed, ActionOutcome applied) {
  if (!removed.refusal) return applied;
  ActionOutcome failed = ActionOutcome::failed(*removed.refusal);
  failed.metrics = std::move(applied.metrics);
  return failed;
}

}  // namespace pt
