/*
 * Joins a row of the action table with the outcome of its evaluation into one record, and turns
 * that record into the JSON object for the page. The row's texts are copied out of their string
 * views, so a task stays valid without the table; the outcome's strings and containers are moved,
 * which is why it is taken by value.
 */
#include "system_optimization/optimization_task.hpp"

namespace pt {

OptimizationTask make_optimization_task(const OptimizationAction& action, ActionOutcome outcome) {
  OptimizationTask task;
  task.id = kTaskIdPrefix + std::string(action.id);
  task.zorv_action = action.id;
  task.title = action.title;
  task.description = action.description;
  task.category = action.category;
  task.risk = action.risk;
  task.status = action_status_text(outcome.status);
  task.severity = std::move(outcome.severity);
  task.evidence = std::move(outcome.evidence);
  task.metrics = std::move(outcome.metrics);
  task.requires_sudo = action.requires_sudo;
  task.executable = action.executable;
  // Anything but the exact text "low" marks the row as protected, so "medium", "disabled" and even
  // an empty risk do.
  task.is_protected = action.risk != "low";
  return task;
}

Json optimization_task_to_json(const OptimizationTask& task) {
  Json out = Json::object();
  out["id"] = task.id;
  out["zorvAction"] = task.zorv_action;
  out["title"] = task.title;
  out["description"] = task.description;
  out["category"] = task.category;
  out["risk"] = task.risk;
  out["status"] = task.status;
  out["severity"] = task.severity;
  out["evidence"] = task.evidence;
  out["metrics"] = metrics_to_json(task.metrics);
  out["requiresSudo"] = task.requires_sudo;
  out["executable"] = task.executable;
  out["protected"] = task.is_protected;
  return out;
}

}  // namespace pt
