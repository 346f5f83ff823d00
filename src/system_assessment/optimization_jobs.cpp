/*
 * Turns measured inputs into one finished optimisation report, either by a dry run or by carrying
 * out chosen actions. Both paths gather facts and CPU diagnostics first, then call
 * run_maintenance, and meet in report_of, which derives the suggestions and stamps the time. The
 * assessments come back with a report in any case, while the execution passes a refusal on as an
 * error. The steps share one AssessmentEnv, which supplies the clock, the system reader and the
 * maintenance state.
 */
#include "system_assessment/optimization_jobs.hpp"

#include <set>

#include "system_optimization/optimization_action.hpp"
#include "system_optimization/run_maintenance.hpp"
#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"

namespace pt {
namespace {

std::vector<std::string> every_action_id() {
  std::vector<std::string> ids;
  for (const auto& action : optimization_actions()) ids.emplace_back(action.id);
  return ids;
}

SystemOptimizationReport report_of(const OptimizationInputs& inputs, SystemHealthFacts facts,
                                   std::vector<OptimizationTask> tasks,
                                   std::vector<PerformanceDiagnostic> diagnostics, bool dry_run,
                                   AssessmentEnv& env) {
  // Derived before the tasks are moved into the report by the next statement; in the other order
  // the suggestions would be built from an emptied list.
  auto suggestions = report_suggestions(inputs, tasks);
  return build_optimization_report(std::move(facts), std::move(tasks), std::move(diagnostics),
                                   std::move(suggestions), dry_run, env.status.clock.system_now());
}

}  // namespace

Result<ExecuteSystemOptimizationRequest> read_execute_optimization_request(const Json& value) {
  const char* expected = "struct ExecuteSystemOptimizationRequest";
  auto object =
      record_as_object(value, expected, {"selectedTaskIds", "allowSudo", "enableDiskVerify"}, 3);
  if (!object) return fail(object.error());
  ObjectReader in(*object, expected);
  ExecuteSystemOptimizationRequest request;
  Status st;
  // The chain stops at the first member that fails and returns its error, so a half-filled request
  // does not get out.
  if (!(st = read_optional(in, "selectedTaskIds", request.selectedTaskIds, read_string_list)) ||
      !(st = read_optional(in, "allowSudo", request.allowSudo, read_bool)) ||
      !(st = read_optional(in, "enableDiskVerify", request.enableDiskVerify, read_bool)))
    return fail(st.error());
  return request;
}

SystemOptimizationReport assess_system_optimization(const OptimizationInputs& inputs, bool deep,
                                                    AssessmentEnv& env) {
  SystemHealthFacts facts = collect_system_facts(inputs, env);
  ActionRunOptions options;
  options.dry_run = true;
  options.deep_checks = deep;
  auto diagnostics = collect_cpu_diagnostics(env);
  // A dry run is never refused.
  auto tasks = run_maintenance(std::nullopt, options, env.maintenance);
  return report_of(inputs, std::move(facts),
                   tasks ? std::move(*tasks) : std::vector<OptimizationTask>{},
                   std::move(diagnostics), true, env);
}

SystemOptimizationReport run_quick_assessment(AssessmentEnv& env) {
  return assess_system_optimization(quick_optimization_inputs(env.status.info), false, env);
}

SystemOptimizationReport run_deep_assessment_job(AssessmentEnv& env) {
  return assess_system_optimization(collect_optimization_inputs(env), true, env);
}

Result<SystemOptimizationReport> run_system_optimization_job(
    const ExecuteSystemOptimizationRequest& request, AssessmentEnv& env) {
  OptimizationInputs inputs = collect_optimization_inputs(env);
  // Only a missing list means every action: a list that is present but empty stays empty and names
  // no action.
  std::vector<std::string> ids = request.selectedTaskIds.value_or(every_action_id());
  SystemHealthFacts facts = collect_system_facts(inputs, env);
  // The set drops repeats, so the ids a, b, a select two actions.
  TaskSelection selection = std::set<std::string>(ids.begin(), ids.end());
  ActionRunOptions options;
  options.dry_run = false;
  // sudo stays off unless the request holds an explicit true; the disk check below follows the
  // same rule.
  options.allow_sudo = request.allowSudo.value_or(false);
  options.enable_disk_verify = request.enableDiskVerify.value_or(false);
  options.deep_checks = true;
  // Taken before the actions run, like the inputs and the facts, so the report shows the load the
  // actions met and not the load they caused.
  auto diagnostics = collect_cpu_diagnostics(env);
  auto tasks = run_maintenance(selection, options, env.maintenance);
  if (!tasks) return fail(tasks.error());
  return report_of(inputs, std::move(facts), std::move(*tasks), std::move(diagnostics), false, env);
}

}  // namespace pt
