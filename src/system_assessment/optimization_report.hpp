#pragma once
// What all three optimisation commands answer: recommendations from the inputs, one
// suggestion per task that needs attention, a score, a summary sentence, counters and
// the constant compatibility block, written as one JSON object.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "system_assessment/optimization_inputs.hpp"
#include "system_assessment/system_facts.hpp"
#include "system_optimization/optimization_task.hpp"
#include "util/json.hpp"

namespace pt {

struct OptimizationSuggestion {
  std::string id;
  std::string title;
  std::string description;
  std::string category;
  std::string severity;  // "critical", "warning" or "info"
  std::vector<std::string> evidence;
  std::string actionKind;  // "route", "system-settings", "manual" or "execute"
  std::optional<std::string> target;
  std::optional<std::string> defaultActionLabel;
  bool executable = false;
  bool is_protected = false;
};

struct SystemOptimizationReport {
  std::string id;
  std::string collectedAt;
  std::uint8_t score = 0;
  std::string summary;
  std::uint64_t issueCount = 0;
  std::vector<OptimizationSuggestion> suggestions;
  SystemHealthFacts health;
  std::vector<OptimizationTask> tasks;
  std::vector<PerformanceDiagnostic> diagnostics;
  Json summaryMetrics = Json::object();
  bool dryRun = true;
};

OptimizationSuggestion make_suggestion(std::string id, std::string title, std::string description,
                                       std::string category, std::string severity,
                                       std::vector<std::string> evidence, std::string action_kind,
                                       std::optional<std::string> target,
                                       std::optional<std::string> default_action_label,
                                       bool executable, bool is_protected);

// Up to six, in their fixed order: disk pressure, Full Disk Access, developer caches,
// memory pressure, hidden space, long uptime.
std::vector<OptimizationSuggestion> build_recommendations(const OptimizationInputs& inputs);
// One per task whose status is exactly "failed", "warning" or "wouldApply".
std::vector<OptimizationSuggestion> suggestions_from_tasks(
    const std::vector<OptimizationTask>& tasks);
// Removes every suggestion whose id an earlier one has.
void dedupe_suggestions(std::vector<OptimizationSuggestion>& suggestions);
// The recommendations, then the task suggestions, without repeated ids.
std::vector<OptimizationSuggestion> report_suggestions(const OptimizationInputs& inputs,
                                                       const std::vector<OptimizationTask>& tasks);

// 100 - 8 x (warning + failed) - 2 x wouldApply - 2 x min(suggestions, 5), at least 0.
std::uint8_t optimization_score(std::uint64_t warnings_and_failures, std::uint64_t would_apply,
                                std::uint64_t suggestions);

SystemOptimizationReport build_optimization_report(SystemHealthFacts health,
                                                   std::vector<OptimizationTask> tasks,
                                                   std::vector<PerformanceDiagnostic> diagnostics,
                                                   std::vector<OptimizationSuggestion> suggestions,
                                                   bool dry_run,
                                                   std::chrono::system_clock::time_point now);

Json optimization_suggestion_to_json(const OptimizationSuggestion& suggestion);
Json write_zorv_compatibility();
Json write_optimization_report(const SystemOptimizationReport& report);

}  // namespace pt
