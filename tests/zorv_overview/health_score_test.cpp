/*
 * Drives the scoring functions with figures that sit on the edges of their rules and compares
 * scores, labels and texts exactly. Each table row feeds health_score, and its result goes on to
 * health_score_message, so a row checks both steps. health_checks builds the separate disk, memory
 * and uptime findings, and threshold_level is also tested alone.
 */
#include "zorv_overview/health_score.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pt {
namespace {

constexpr std::uint64_t kDay = 86400;

TEST(HealthScore, ScoreLabelMessageAndEnglishText) {
  // health_score takes memory before disk: the row 0, 91 yields the disk finding. The row with
  // everything at 100 lists the findings in their order of memory, disk, CPU and restart.
  struct Case {
    double m, d;
    float c;
    std::uint64_t u;
    int score;
    const char* label;
    const char* message;
    const char* english;
  } cases[] = {
      {80, 70, 60, 604800, 88, "良好", "系统状态正常", "Good"},
      {90, 95, 0, 0, 63, "一般", "内存占用偏高，磁盘空间紧张", "Fair: 内存占用偏高，磁盘空间紧张"},
      {100, 100, 100, 14 * kDay + 1, 18, "危险",
       "内存占用偏高，磁盘空间紧张，CPU 占用偏高，建议重启",
       "Critical: 内存占用偏高，磁盘空间紧张，CPU 占用偏高，建议重启"},
      {65, 80, 70, 700000, 79, "良好", "CPU 占用偏高", "Good: CPU 占用偏高"},
      // 86.5: halves go away from zero.
      {80, 72, 0, 0, 87, "良好", "系统状态正常", "Good"},
      // 89.5 and 74.5 move up a band.
      {0, 0, 77.5f, 0, 90, "优秀", "CPU 占用偏高", "Excellent: CPU 占用偏高"},
      {90, 81, 0, 0, 75, "良好", "内存占用偏高", "Good: 内存占用偏高"},
      // Exactly 14 days: the smaller deduction and no finding.
      {0, 0, 0, 14 * kDay, 96, "优秀", "系统状态正常", "Excellent"},
      {0, 91, 0, 0, 86, "良好", "磁盘空间紧张", "Good: 磁盘空间紧张"},
      {71, 0, 0, 0, 91, "优秀", "系统状态正常", "Excellent"},
      {0, 0, 100, 0, 75, "良好", "CPU 占用偏高", "Good: CPU 占用偏高"},
      {0, 0, 70, 0, 94, "优秀", "CPU 占用偏高", "Excellent: CPU 占用偏高"},
      {NAN, NAN, NAN, 0, 100, "优秀", "系统状态正常", "Excellent"},
  };
  for (const auto& c : cases) {
    HealthScore h = health_score(c.m, c.d, c.c, c.u);
    SCOPED_TRACE(testing::Message() << c.m << " " << c.d << " " << c.c << " " << c.u);
    EXPECT_EQ(h.score, c.score);
    EXPECT_EQ(h.label, c.label);
    EXPECT_EQ(h.message, c.message);
    // The English text is the label alone when there is no finding, and otherwise the label, a
    // colon and the untranslated findings.
    EXPECT_EQ(health_score_message(h), c.english);
  }
}

TEST(HealthChecks, LevelsAndTexts) {
  // The arguments here are disk then memory, the reverse of health_score. 700000 s is 8 days and
  // 8800 s, which prints as 8 days 2 hours with the minutes dropped.
  auto checks = health_checks(80, 65, 700000);
  ASSERT_EQ(checks.size(), 3u);
  EXPECT_EQ(checks[0].id, "disk");
  EXPECT_EQ(checks[0].label, "磁盘");
  EXPECT_EQ(checks[0].value, "80% 已使用");
  EXPECT_EQ(checks[0].severity, "warn");
  EXPECT_EQ(checks[1].id, "memory");
  EXPECT_EQ(checks[1].label, "内存");
  EXPECT_EQ(checks[1].value, "65% 已使用");
  EXPECT_EQ(checks[1].severity, "ok");
  EXPECT_EQ(checks[2].id, "uptime");
  EXPECT_EQ(checks[2].label, "运行时间");
  EXPECT_EQ(checks[2].value, "8 天 2 小时");
  EXPECT_EQ(checks[2].severity, "warn");

  struct Level {
    double value, warn, danger;
    const char* level;
  } levels[] = {{69.9, 70, 90, "ok"}, {70, 70, 90, "warn"}, {90, 70, 90, "danger"},
                {79.9, 80, 92, "ok"}, {80, 80, 92, "warn"}, {92, 80, 92, "danger"},
                {NAN, 80, 92, "ok"}};
  // Both limits are inclusive, so 70 against 70 is already a warning. NaN reaches neither limit,
  // because comparisons with it are false.
  for (const auto& l : levels)
    EXPECT_EQ(threshold_level(l.value, l.warn, l.danger), l.level) << l.value;

  EXPECT_EQ(health_checks(62.5, 63.5, 0)[0].value, "62% 已使用");  // ties to even
  EXPECT_EQ(health_checks(62.5, 63.5, 0)[1].value, "64% 已使用");
  // The uptime limits are exclusive, unlike the percentage limits: exactly 14 days still warns and
  // one more second is danger.
  EXPECT_EQ(health_checks(0, 0, 14 * kDay)[2].severity, "warn");
  EXPECT_EQ(health_checks(0, 0, 14 * kDay + 1)[2].severity, "danger");
  EXPECT_EQ(health_checks(0, 0, 14 * kDay + 1)[2].value, "14 天 0 小时");
  EXPECT_EQ(health_checks(0, 0, 604800)[2].severity, "ok");
  EXPECT_EQ(uptime_check_text(59), "0 分钟");
  EXPECT_EQ(uptime_check_text(3600), "1 小时 0 分钟");
  EXPECT_EQ(uptime_check_text(3599), "59 分钟");
}

}  // namespace
}  // namespace pt
