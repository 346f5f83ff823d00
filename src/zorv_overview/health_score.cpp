/*
 * Turns memory, disk, CPU and uptime figures into a 0 to 100 score with a band label and findings,
 * and separately into three graded checks. Scoring starts at 100 and subtracts a penalty for a
 * figure above its limit; the rounded score then picks the band. The checks have limits of their
 * own, so one can say warn while the score has no findings: a disk at 75 percent does exactly
 * that.
 */
#include "zorv_overview/health_score.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pt {
namespace {

constexpr std::uint64_t kMoreThanWeek = 604801;
constexpr std::uint64_t kMoreThanTwoWeeks = 1209601;

struct Band {
  int from;
  const char* label;
  const char* english;
};
// Must stay in descending order of from and end at 0: band_of takes the first match, so 82 fails
// 90 and lands on 75.
constexpr Band kBands[] = {{90, "优秀", "Excellent"},
                           {75, "良好", "Good"},
                           {60, "一般", "Fair"},
                           {40, "较差", "Poor"},
                           {0, "危险", "Critical"}};

const Band& band_of(std::uint8_t score) {
  for (const Band& b : kBands)
    if (score >= b.from) return b;
  return kBands[4];
}

constexpr const char* kNoFindings = "系统状态正常";

std::string percent_used_text(double percent) {
  // "%.0f" rounds ties to even on the stored value, as the texts want (62.5 -> "62").
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f%% 已使用", percent);
  return buf;
}

}  // namespace

HealthScore health_score(double m, double d, float c, std::uint64_t u) {
  double s = 100.0;
  std::vector<const char*> findings;
  // NaN compares false everywhere, so an unknown figure deducts nothing.
  if (m > 50) {
    // Both slopes are measured from 50, not from 80, so the penalty steps up at the switch: 80
    // costs 12.5 points and a figure just above it about 15.
    if (m > 80) {
      s = 100 - (m - 50) * 25 / 50;
      findings.push_back("内存占用偏高");
    } else {
      s = 100 - (m - 50) * 12.5 / 30;
    }
  }
  if (d > 70) {
    if (d > 90) {
      s -= (d - 70) * 20 / 30;
      findings.push_back("磁盘空间紧张");
    } else {
      s -= (d - 70) * 10 / 20;
    }
  }
  if (c > 60.0f) {
    double wide = c;
    s -= c > 85.0f ? (wide - 60) * 25 / 40 : (wide - 60) * 15 / 25;
    // Reported on both slopes, unlike memory and disk, whose milder slopes deduct without a
    // finding: CPU at 80 costs 12 points and is named.
    findings.push_back("CPU 占用偏高");
  }
  if (u >= kMoreThanTwoWeeks) {
    s -= 12;
    findings.push_back("建议重启");
  } else if (u >= kMoreThanWeek) {
    s -= 4;
  }
  // Percentages up to 100 cost at most 82 points together. The clamp catches figures beyond that
  // and must come before the cast to 8 bits.
  s = std::clamp(s, 0.0, 100.0);
  HealthScore h;
  h.score = static_cast<std::uint8_t>(std::round(s));  // halves away from zero
  h.label = band_of(h.score).label;
  for (const char* f : findings) {
    if (!h.message.empty()) h.message += "，";
    h.message += f;
  }
  if (h.message.empty()) h.message = kNoFindings;
  return h;
}

std::string health_score_message(const HealthScore& health) {
  std::string english = band_of(health.score).english;
  if (health.message == kNoFindings) return english;
  return english + ": " + health.message;
}

std::string threshold_level(double value, double warn, double danger) {
  if (value >= danger) return "danger";
  if (value >= warn) return "warn";
  return "ok";
}

std::string uptime_check_text(std::uint64_t u) {
  std::uint64_t days = u / 86400, hours = (u % 86400) / 3600, minutes = (u % 3600) / 60;
  if (u >= 86400) return std::to_string(days) + " 天 " + std::to_string(hours) + " 小时";
  if (u >= 3600) return std::to_string(hours) + " 小时 " + std::to_string(minutes) + " 分钟";
  return std::to_string(minutes) + " 分钟";
}

std::vector<HealthCheck> health_checks(double disk_percent, double memory_percent,
                                       std::uint64_t uptime_seconds) {
  std::string uptime_level = uptime_seconds < kMoreThanWeek       ? "ok"
                             : uptime_seconds < kMoreThanTwoWeeks ? "warn"
                                                                  : "danger";
  // Levels come from the unrounded figures: a disk at 89.6 is shown as 90% but is still warn.
  return {{"disk", "磁盘", percent_used_text(disk_percent), threshold_level(disk_percent, 70, 90)},
          {"memory", "内存", percent_used_text(memory_percent),
           threshold_level(memory_percent, 80, 92)},
          {"uptime", "运行时间", uptime_check_text(uptime_seconds), uptime_level}};
}

}  // namespace pt
