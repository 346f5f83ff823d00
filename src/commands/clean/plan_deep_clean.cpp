// plan_deep_clean: builds a one-click plan behind the Full Disk Access gate, keeps a
// copy under its id as the plan shown last, and answers it.
#include "clean_plan/build_deep_clean_plan.hpp"
#include "commands/clean/deep_clean_gate.hpp"
#include "commands/clean/shown_plans.hpp"
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"

namespace pt {

Result<Json> cmd_plan_deep_clean(AppContext& ctx, ArgReader&) {
  if (auto gate = deep_clean_access_gate(
          ctx, "Deep clean plan blocked because Full Disk Access is missing", "生成一键清理计划");
      !gate)
    return fail(gate.error());
  // Planning needs the exclusion lists only: no key is read from the key store.
  auto prefs = load_prefs(static_cast<KeyStore*>(nullptr)).value_or(default_prefs());
  auto plan =
      std::make_shared<const DeepCleanPlan>(build_deep_clean_plan(prefs, plan_environment(ctx)));
  keep_shown_plan(*ctx.state, plan);
  return deep_clean_plan_to_json(*plan);
}

}  // namespace pt
