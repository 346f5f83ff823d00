/*
 * Walks a table of actions in order and turns each row into one task. A row passes the gates for
 * selection, platform and sudo in turn, and the first that refuses it supplies the skip text;
 * otherwise the function found by its id runs and supplies the outcome. Rows run one after another
 * with the same options object, so a change an action makes to it is seen by the rows after it.
 */
#include "system_optimization/run_optimization_actions.hpp"

#include <string_view>
#include <utility>

#include "system_optimization/action_time_out.hpp"
#include "system_optimization/cache_service_actions.hpp"
#include "system_optimization/database_actions.hpp"
#include "system_optimization/dns_network_actions.hpp"
#include "system_optimization/user_library_actions.hpp"

namespace pt {
namespace {

// Ties each action id to its function. The ids must match the action table letter for letter,
// since a row without an entry here ends as failed. The order here does not affect the order of a
// run.
constexpr std::pair<std::string_view, MaintenanceActionFn> kDispatch[] = {
    {"system_maintenance", system_maintenance},
    {"cache_refresh", cache_refresh},
    {"saved_state_cleanup", saved_state_cleanup},
    {"fix_broken_configs", fix_broken_configs},
    {"network_optimization", network_optimization},
    {"sqlite_vacuum", sqlite_vacuum},
    {"launch_services_rebuild", launch_services_rebuild},
    {"font_cache_rebuild", font_cache_rebuild},
    {"dock_refresh", dock_refresh},
    {"prevent_network_dsstore", prevent_network_dsstore},
    {"memory_pressure_relief", memory_pressure_relief},
    {"network_stack_optimize", network_stack_optimize},
    {"disk_permissions_repair", disk_permissions_repair},
    {"bluetooth_reset", bluetooth_reset},
    {"spotlight_index_optimize", spotlight_index_optimize},
    {"periodic_maintenance", periodic_maintenance},
    {"shared_file_list_repair", shared_file_list_repair},
    {"disk_verify", disk_verify},
    {"login_items_audit", login_items_audit},
    {"quarantine_cleanup", quarantine_cleanup},
    {"launch_agents_cleanup", launch_agents_cleanup},
    {"notification_cleanup", notification_cleanup},
    {"coreduet_cleanup", coreduet_cleanup},
};

// Returns null for an unknown id, which evaluate turns into a failed row.
MaintenanceActionFn find_action(std::string_view id) {
  for (const auto& [name, fn] : kDispatch)
    if (name == id) return fn;
  return nullptr;
}

bool selected(const OptimizationAction& action, const TaskSelection& selection,
              const ActionRunOptions& options) {
  // No selection and an empty one differ: the empty set goes on to the lookup below and matches
  // nothing. A dry run does not look at the selection at all.
  if (options.dry_run || !selection) return true;
  std::string id(action.id);
  return selection->contains(id) || selection->contains(kTaskIdPrefix + id);
}

// The action's programs run through a runner that ends the action at the first one
// that passes its time limit; the row then fails with that program's text.
ActionOutcome run_action(MaintenanceActionFn fn, ActionRunOptions& options,
                         const MaintenanceEnv& env) {
  // The environment built below holds a reference to this wrapper, so it has to live until the
  // action returns. Each action gets its own wrapper, which keeps a time-out within its row.
  StopAtTimeOutRunner runner(env.runner);
  // The values are given by position and must follow the order of the struct's members; only the
  // runner differs from the caller's environment.
  MaintenanceEnv stopping{runner,    env.clock,     env.environment, env.home,
                          env.paths, env.supported, env.removal};
  try {
    return fn(options, stopping);
  } catch (const ProgramTimedOut& timed_out) {
    // What the action changed before the time-out stays changed; only the outcome it was building
    // is lost, metrics included.
    return ActionOutcome::failed(timed_out.what());
  }
}

ActionOutcome evaluate(const OptimizationAction& action, const TaskSelection& selection,
                       ActionRunOptions& options, const MaintenanceEnv& env) {
  // A row the execution did not ask for says so, whatever the platform.
  if (!selected(action, selection, options)) return ActionOutcome::skipped(kNotSelected);
  // Tested before the sudo gate, so a selected row that needs sudo still reports the platform as
  // the reason when nothing can run there.
  if (!env.supported) return ActionOutcome::skipped(kUnavailableOnPlatform);
  // The check of a row that needs sudo does not run either: a run without the
  // privilege touches nothing of that row.
  if (!options.dry_run && action.requires_sudo && !options.allow_sudo)
    return ActionOutcome::skipped(kSudoNotAllowed);
  // Looked up only after the gates, so an unknown id that was not selected is reported as skipped,
  // not as failed.
  MaintenanceActionFn fn = find_action(action.id);
  if (!fn) return ActionOutcome::failed("未知优化项: " + std::string(action.id));
  return run_action(fn, options, env);
}

}  // namespace

// Skipped and failed rows get a task too, so the result is as long as the table and task i belongs
// to action i.
std::vector<OptimizationTask> run_optimization_actions(std::span<const OptimizationAction> actions,
                                                       const TaskSelection& selection,
                                                       ActionRunOptions& options,
                                                       const MaintenanceEnv& env) {
  std::vector<OptimizationTask> tasks;
  tasks.reserve(actions.size());
  for (const auto& action : actions)
    tasks.push_back(make_optimization_task(action, evaluate(action, selection, options, env)));
  return tasks;
}

std::vector<OptimizationTask> run_optimization_actions(const TaskSelection& selection,
                                                       ActionRunOptions& options,
                                                       const MaintenanceEnv& env) {
  return run_optimization_actions(optimization_actions(), selection, options, env);
}

}  // namespace pt
