#pragma once
// The health facts of a report (memory, start-up disk, uptime) and the processor
// diagnostics. Each measurement asks a macOS program first and falls back to the
// system-information reader, so neither collector fails.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system_assessment/assessment_environment.hpp"
#include "system_assessment/optimization_inputs.hpp"
#include "util/json.hpp"

namespace pt {

struct SystemHealthFacts {
  double memoryUsedGb = 0.0;
  double memoryTotalGb = 0.0;
  double memoryUsedPercent = 0.0;
  double diskUsedGb = 0.0;
  double diskTotalGb = 0.0;
  double diskUsedPercent = 0.0;
  double uptimeDays = 0.0;
  bool fullDiskAccessMissing = false;
  std::uint64_t hiddenSpaceBytes = 0;
  std::uint64_t developerCacheBytes = 0;
};

struct PerformanceDiagnostic {
  std::string id;
  std::string title;
  std::string status;  // "warning" or "healthy"
  std::vector<std::string> evidence;
  Json metrics = Json::object();
};

// The boot time of "sysctl -n kern.boottime": the digits after the first "sec = " up
// to the comma that must follow them.
std::optional<std::uint64_t> boot_seconds_before_comma(std::string_view text);

SystemHealthFacts collect_system_facts(const OptimizationInputs& inputs, AssessmentEnv& env);

// The process groups of "ps -Aceo pcpu=,command=" output whose summed use is at least
// 25 %, in table order; the one healthy entry when none is.
std::vector<PerformanceDiagnostic> cpu_diagnostics_from(std::string_view ps_output);
std::vector<PerformanceDiagnostic> collect_cpu_diagnostics(AssessmentEnv& env);

// Keys in field order; a number that is not finite is written as null.
Json system_health_facts_to_json(const SystemHealthFacts& facts);
Json performance_diagnostic_to_json(const PerformanceDiagnostic& diagnostic);

}  // namespace pt
