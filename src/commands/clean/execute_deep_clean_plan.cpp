// execute_deep_clean_plan: the selected ids of a one-click plan, executed against a
// plan built afresh behind the Full Disk Access gate.
#include "commands/clean/deep_clean_gate.hpp"
#include "commands/clean/deep_clean_job.hpp"
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"

namespace pt {

Result<Json> cmd_execute_deep_clean_plan(AppContext& ctx, ArgReader& args) {
  auto ids = args.required<std::vector<std::string>>("request", read_execute_deep_clean_request);
  if (!ids) return fail(ids.error());
  auto prefs = load_prefs_for_removal("deep_clean");
  if (!prefs) return fail(prefs.error());
  if (auto gate = deep_clean_access_gate(
          ctx, "Deep clean execution blocked because Full Disk Access is missing", "执行一键清理");
      !gate)
    return fail(gate.error());
  auto result = run_deep_clean_job(ctx, plan_environment(ctx), *prefs, *ids);
  if (!result) return fail(result.error());
  return deep_clean_result_to_json(*result);
}

}  // namespace pt
