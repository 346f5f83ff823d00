/*
 * Builds the report of one maintenance action and turns its parts into text and JSON. Every named
 * constructor goes through make_outcome, which derives the severity from the status, so the two
 * agree at creation. Figures are then chained on with with_metric, and metrics_to_json writes them
 * out.
 */
#include "system_optimization/action_outcome.hpp"

namespace pt {
namespace {

ActionOutcome make_outcome(ActionStatus status, std::string message) {
  ActionOutcome outcome;
  outcome.evidence.push_back(std::move(message));
  outcome.status = status;
  // A copy made once: code that later assigns `status` directly must set `severity` again too.
  outcome.severity = std::string(action_status_severity(status));
  return outcome;
}

}  // namespace

std::string_view action_status_text(ActionStatus status) {
  switch (status) {
    case ActionStatus::Applied:
      return "applied";
    case ActionStatus::AlreadyOptimal:
      return "alreadyOptimal";
    case ActionStatus::WouldApply:
      return "wouldApply";
    case ActionStatus::Skipped:
      return "skipped";
    case ActionStatus::Warning:
      return "warning";
    case ActionStatus::Failed:
      return "failed";
  }
  // Reached only by a value outside the enum. With no default case above, a compiler can warn when
  // a new status lacks its text.
  return "failed";
}

std::string_view action_status_severity(ActionStatus status) {
  switch (status) {
    case ActionStatus::Applied:
    case ActionStatus::AlreadyOptimal:
    case ActionStatus::Skipped:
      return "info";
    // WouldApply lands here with Warning and Failed, so a dry run that finds work to do reports
    // "warning".
    default:
      return "warning";
  }
}

ActionOutcome ActionOutcome::applied(std::string message) {
  return make_outcome(ActionStatus::Applied, std::move(message));
}
ActionOutcome ActionOutcome::already_optimal(std::string message) {
  return make_outcome(ActionStatus::AlreadyOptimal, std::move(message));
}
ActionOutcome ActionOutcome::would_apply(std::string message) {
  return make_outcome(ActionStatus::WouldApply, std::move(message));
}
ActionOutcome ActionOutcome::skipped(std::string message) {
  return make_outcome(ActionStatus::Skipped, std::move(message));
}
ActionOutcome ActionOutcome::warning(std::string message) {
  return make_outcome(ActionStatus::Warning, std::move(message));
}
ActionOutcome ActionOutcome::failed(std::string message) {
  return make_outcome(ActionStatus::Failed, std::move(message));
}

// Callable on a temporary or a moved outcome only, since it hands its own contents on; a named
// outcome needs std::move. A repeated name replaces the earlier figure. An argument must match one
// overload's type: a plain int converts equally well to all three and does not compile.
ActionOutcome ActionOutcome::with_metric(const std::string& name, bool value) && {
  metrics[name] = value;
  return std::move(*this);
}
ActionOutcome ActionOutcome::with_metric(const std::string& name, std::uint64_t value) && {
  metrics[name] = value;
  return std::move(*this);
}
ActionOutcome ActionOutcome::with_metric(const std::string& name, std::int64_t value) && {
  metrics[name] = value;
  return std::move(*this);
}

Json metrics_to_json(const std::map<std::string, MetricValue>& metrics) {
  Json out = Json::object();
  // The visitor receives the held type itself, so a bool is not widened to a number on its way to
  // the JSON value.
  for (const auto& [name, value] : metrics)
    std::visit([&out, &name](auto v) { out[name] = v; }, value);
  return out;
}

}  // namespace pt
