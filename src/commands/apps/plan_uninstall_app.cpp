// plan_uninstall_app: the review list of one application's uninstall.
#include "apps/uninstall_plan.hpp"
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"

namespace pt {

// Without readable prefs the plan is still built from the defaults, since it is a list to review;
// execute_uninstall_plan, which moves files, fails in that case instead.
Result<Json> cmd_plan_uninstall_app(AppContext& ctx, ArgReader& args) {
  auto app_path = args.required_text("appPath");
  if (!app_path) return fail(app_path.error());
  auto prefs = load_prefs(static_cast<KeyStore*>(nullptr)).value_or(default_prefs());
  auto plan = build_uninstall_plan(uninstall_environment(ctx), *app_path, prefs);
  if (!plan) return fail(plan.error());
  return uninstall_plan_to_json(*plan);
}

}  // namespace pt
