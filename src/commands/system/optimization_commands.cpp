// The quick assessment (in place), the deep assessment and the execution (on the
// blocking pool, where the dispatcher runs spawned commands).
#include "commands/command_handlers.hpp"
#include "system_assessment/optimization_jobs.hpp"

namespace pt {

Result<Json> cmd_plan_system_optimization(AppContext& ctx, ArgReader&) {
  AssessmentEnv env = assessment_environment_of(ctx);
  return write_optimization_report(run_quick_assessment(env));
}

Result<Json> cmd_plan_deep_system_optimization(AppContext& ctx, ArgReader&) {
  AssessmentEnv env = assessment_environment_of(ctx);
  return write_optimization_report(run_deep_assessment_job(env));
}

Result<Json> cmd_execute_system_optimization(AppContext& ctx, ArgReader& args) {
  auto request =
      args.required<ExecuteSystemOptimizationRequest>("request", read_execute_optimization_request);
  if (!request) return fail(request.error());
  AssessmentEnv env = assessment_environment_of(ctx);
  auto report = run_system_optimization_job(*request, env);
  if (!report) return fail(report.error());
  return write_optimization_report(*report);
}

}  // namespace pt
