#pragma once
// The work behind the three optimisation commands: the quick and the deep assessment
// (dry runs over every action) and the execution of the selected actions.
#include <optional>
#include <string>
#include <vector>

#include "system_assessment/assessment_environment.hpp"
#include "system_assessment/optimization_inputs.hpp"
#include "system_assessment/optimization_report.hpp"
#include "util/json.hpp"

namespace pt {

struct ExecuteSystemOptimizationRequest {
  std::optional<std::vector<std::string>> selectedTaskIds;  // none: every action
  std::optional<bool> allowSudo;
  std::optional<bool> enableDiskVerify;
};

// An object (other members ignored) or an array of exactly the three members in order.
// A repeated member never reaches here: the JSON reader refuses it.
Result<ExecuteSystemOptimizationRequest> read_execute_optimization_request(const Json& value);

// A dry run over the whole table on these inputs; `deep` times the searches too.
SystemOptimizationReport assess_system_optimization(const OptimizationInputs& inputs, bool deep,
                                                    AssessmentEnv& env);
// The quick assessment: disk, memory and uptime from the reader, nothing else measured.
SystemOptimizationReport run_quick_assessment(AssessmentEnv& env);
SystemOptimizationReport run_deep_assessment_job(AssessmentEnv& env);
// Refused only while an execution must not run (prefs.json unreadable).
Result<SystemOptimizationReport> run_system_optimization_job(
    const ExecuteSystemOptimizationRequest& request, AssessmentEnv& env);

}  // namespace pt
