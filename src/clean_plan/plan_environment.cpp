/*
 * Copies the context's roots and shared readers into a planner environment; without a trash
 * object, trash_folder stays empty.
 */
#include "clean_plan/plan_environment.hpp"

#include "lib/app_context.hpp"

namespace pt {

PlanEnvironment plan_environment(const AppContext& ctx) {
  PlanEnvironment env;
  env.roots = ctx.roots;
  env.plist = ctx.plist;
  env.runner = ctx.runner;
  if (ctx.trash) env.trash_folder = ctx.trash->trash_folder();
  return env;
}

}  // namespace pt
