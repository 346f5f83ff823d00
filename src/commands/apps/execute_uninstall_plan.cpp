// execute_uninstall_plan: the selected candidates of a freshly rebuilt plan moved to
// the Trash (the job stores its history entry of kind "uninstall"), and the scan
// results no longer offering what was moved, as after a clean.
#include "apps/uninstall_execution.hpp"
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/forget_removed_items.hpp"

namespace pt {

Result<Json> cmd_execute_uninstall_plan(AppContext& ctx, ArgReader& args) {
  auto request =
      args.required<ExecuteUninstallPlanRequest>("request", read_execute_uninstall_request);
  if (!request) return fail(request.error());
  auto prefs = load_prefs_for_removal("uninstall");
  if (!prefs) return fail(prefs.error());
  auto outcome = run_uninstall_job(uninstall_environment(ctx), *request, *prefs);
  if (!outcome) return fail(outcome.error());
  std::vector<std::string> moved;
  for (const auto& item : outcome->result.removed_items) moved.push_back(item.path);
  forget_removed_items(*ctx.state->scan_results, moved);
  return uninstall_result_to_json(outcome->result);
}

}  // namespace pt
