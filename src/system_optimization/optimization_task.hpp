#pragma once
// One evaluated row of the action table, as the report carries it to the page.
#include <map>
#include <string>
#include <vector>

#include "system_optimization/action_outcome.hpp"
#include "system_optimization/optimization_action.hpp"
#include "util/json.hpp"

namespace pt {

struct OptimizationTask {
  std::string id;  // "zorv-" + the action id
  std::string zorv_action;
  std::string title;
  std::string description;
  std::string category;
  std::string risk;
  std::string status;
  std::string severity;
  std::vector<std::string> evidence;
  std::map<std::string, MetricValue> metrics;
  bool requires_sudo = false;
  bool executable = false;
  bool is_protected = false;  // the row's risk is not exactly "low"
};

inline constexpr const char* kTaskIdPrefix = "zorv-";

OptimizationTask make_optimization_task(const OptimizationAction& action, ActionOutcome outcome);

// The 13 keys in their fixed order: id, zorvAction, title, description, category, risk,
// status, severity, evidence, metrics, requiresSudo, executable, protected.
Json optimization_task_to_json(const OptimizationTask& task);

}  // namespace pt
