#pragma once
// The status overview's health score, its label and findings, the English score text
// and the three checks (disk, memory, uptime).
#include <cstdint>
#include <string>
#include <vector>

#include "zorv_overview/zorv_status.hpp"

namespace pt {

struct HealthScore {
  std::uint8_t score = 0;
  std::string label;    // Chinese label of the score's band
  std::string message;  // findings joined with "，", or "系统状态正常"
};

// memory and disk in percent, cpu as the reader's 32-bit percentage, uptime in seconds.
HealthScore health_score(double memory_percent, double disk_percent, float cpu_percent,
                         std::uint64_t uptime_seconds);
// "Good", or "Fair: 内存占用偏高" when there are findings.
std::string health_score_message(const HealthScore& health);

// "danger" from the danger limit up, "warn" from the warn limit up, else "ok" (also for
// a value that is not a number).
std::string threshold_level(double value, double warn, double danger);
// "3 天 4 小时", "2 小时 5 分钟", "0 分钟".
std::string uptime_check_text(std::uint64_t uptime_seconds);
std::vector<HealthCheck> health_checks(double disk_percent, double memory_percent,
                                       std::uint64_t uptime_seconds);

}  // namespace pt
