#pragma once
// What one maintenance action reports: its status, the severity that follows from it,
// one evidence text and a few named figures.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/json.hpp"

namespace pt {

enum class ActionStatus { Applied, AlreadyOptimal, WouldApply, Skipped, Warning, Failed };

// "applied", "alreadyOptimal", "wouldApply", "skipped", "warning", "failed".
std::string_view action_status_text(ActionStatus status);
// "info" for applied, alreadyOptimal and skipped; "warning" for the other three.
std::string_view action_status_severity(ActionStatus status);

using MetricValue = std::variant<bool, std::uint64_t, std::int64_t>;

struct ActionOutcome {
  std::vector<std::string> evidence;
  ActionStatus status = ActionStatus::Skipped;
  std::string severity;
  std::map<std::string, MetricValue> metrics;  // written in ascending byte order of the keys

  static ActionOutcome applied(std::string message);
  static ActionOutcome already_optimal(std::string message);
  static ActionOutcome would_apply(std::string message);
  static ActionOutcome skipped(std::string message);
  static ActionOutcome warning(std::string message);
  static ActionOutcome failed(std::string message);

  ActionOutcome with_metric(const std::string& name, bool value) &&;
  ActionOutcome with_metric(const std::string& name, std::uint64_t value) &&;
  ActionOutcome with_metric(const std::string& name, std::int64_t value) &&;
};

// The metrics as a JSON object, keys ascending.
Json metrics_to_json(const std::map<std::string, MetricValue>& metrics);

}  // namespace pt
