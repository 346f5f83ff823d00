/*
 * Checks how machine readings and maintenance rows become suggestions, a score and a JSON report.
 * The tests start from inputs placed just under the limits and raise one reading at a time, so a
 * single rule answers; rows are made by small builders that set little more than a status.
 * Suggestions from readings and from rows are tested apart and then joined, where the rule-based
 * ones come first. The last test feeds rows and suggestions to the report builder, then to the
 * writer, and pins key order and exact text, because these strings are compared whole.
 */
#include "system_assessment/optimization_report.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

constexpr std::uint64_t kGiB = 1073741824;

// Keeps the order and any repeats, so a comparison with a literal list checks the sorting as well
// as the content.
std::vector<std::string> ids_of(const std::vector<OptimizationSuggestion>& suggestions) {
  std::vector<std::string> ids;
  for (const auto& s : suggestions) ids.push_back(s.id);
  return ids;
}

// Each number sits just below its limit: 1209599 is one second short of 14 days, and the byte
// counts are one short of 10 GiB and 5 GiB. A test that raises one field can therefore expect
// exactly one suggestion.
OptimizationInputs calm_inputs() {
  return OptimizationInputs{79.9, 84.9, 1209599, 10 * kGiB - 1, 5 * kGiB - 1, false};
}

// The id is the same for each row built here, which the duplicate test relies on. Callers vary the
// status and whether the row can be executed.
OptimizationTask task(std::string status, bool executable = true) {
  OptimizationTask t;
  t.id = "zorv-x";
  t.title = "X";
  t.status = std::move(status);
  t.executable = executable;
  return t;
}

// Expands pairs into rows in the given order: {"warning", 2} becomes two rows with that status.
// The rows share one id, so they suit code that counts statuses and not code that looks rows up.
std::vector<OptimizationTask> tasks_with(
    std::initializer_list<std::pair<const char*, int>> counts) {
  std::vector<OptimizationTask> tasks;
  for (auto [status, n] : counts)
    for (int i = 0; i < n; ++i) tasks.push_back(task(status));
  return tasks;
}

TEST(OptimizationReport, RecommendationThresholdsAndTexts) {
  EXPECT_TRUE(build_recommendations(calm_inputs()).empty());

  struct Case {
    double disk;
    const char* severity;
    const char* evidence;
  };
  // Both limits are inclusive: 80.0 is already a warning and 90.0 already critical. The last two
  // cases pin rounding of halves to the even neighbour: 86.5 is shown as 86 but 87.5 as 88.
  for (const Case& c :
       {Case{80.0, "warning", "磁盘已使用 80%"}, Case{90.0, "critical", "磁盘已使用 90%"},
        Case{86.5, "warning", "磁盘已使用 86%"}, Case{87.5, "warning", "磁盘已使用 88%"}}) {
    auto in = calm_inputs();
    in.diskUsedPercent = c.disk;
    auto out = build_recommendations(in);
    ASSERT_EQ(out.size(), 1u) << c.disk;
    EXPECT_EQ(out[0].id, "disk-pressure");
    EXPECT_EQ(out[0].severity, c.severity);
    EXPECT_EQ(out[0].evidence, std::vector<std::string>{c.evidence});
    EXPECT_EQ(out[0].target, "presets");
  }

  auto in = calm_inputs();
  // 20 days and 23 hours reads as 20 days, so the day count is cut off, not rounded.
  in.uptimeSeconds = 20 * 86400 + 23 * 3600;
  EXPECT_EQ(build_recommendations(in)[0].evidence[0], "已连续运行约 20 天");
  in = calm_inputs();
  in.developerCacheBytes = 5 * kGiB;
  EXPECT_EQ(build_recommendations(in)[0].evidence[0], "开发相关缓存约 5.0 GB");
  in = calm_inputs();
  // A reading that is not a number fails any comparison with a limit, so unknown disk and memory
  // figures give no suggestion.
  in.diskUsedPercent = std::nan("");
  in.memoryUsedPercent = std::nan("");
  EXPECT_TRUE(build_recommendations(in).empty());
}

TEST(OptimizationReport, AllRulesComeFirstInTableOrder) {
  // Each reading is at or above its limit, with uptime, hidden space and developer cache exactly
  // on it, which shows those three limits are inclusive.
  OptimizationInputs in{95.0, 90.0, 1209600, 10 * kGiB, 5 * kGiB, true};
  auto tasks = std::vector<OptimizationTask>{task("wouldApply")};
  auto suggestions = report_suggestions(in, tasks);
  EXPECT_EQ(ids_of(suggestions),
            (std::vector<std::string>{"disk-pressure", "full-disk-access", "developer-cache",
                                      "memory-pressure", "hidden-space", "long-uptime", "zorv-x"}));
  // The six rule-based suggestions are advice only: none can be executed and each is marked
  // protected. The seventh comes from a row and is left out of the loop.
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_FALSE(suggestions[i].executable);
    EXPECT_TRUE(suggestions[i].is_protected);
  }
  Json memory = optimization_suggestion_to_json(suggestions[3]);
  EXPECT_EQ(
      to_compact(memory),
      R"({"id":"memory-pressure","title":"内存压力偏高","description":"当前内存使用率较高，建议关闭长期不用的大型应用，或稍后重启系统。","category":"performance","severity":"warning","evidence":["内存已使用 90%"],"actionKind":"manual","target":null,"defaultActionLabel":"查看建议","executable":false,"protected":true})");
  EXPECT_EQ(suggestions[1].actionKind, "system-settings");
  EXPECT_EQ(suggestions[1].target, "full-disk-access");
  EXPECT_EQ(suggestions[4].target, "overview");
}

TEST(OptimizationReport, TaskSuggestionsTakeExactStatusesAndTheFirstOfEachId) {
  // Of these five rows just "failed" gives a suggestion. "Warning" with a capital does not match,
  // so statuses are compared case-sensitively. The failed row is not executable, hence the manual
  // action and the details label.
  std::vector<OptimizationTask> tasks = {task("applied"), task("alreadyOptimal"), task("skipped"),
                                         task("Warning"), task("failed", false)};
  auto suggestions = suggestions_from_tasks(tasks);
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0].actionKind, "manual");
  EXPECT_EQ(suggestions[0].defaultActionLabel, "查看详情");
  EXPECT_EQ(suggestions[0].target, "zorv-x");

  // Both rows carry the id zorv-x and both come back, so duplicates are not removed at this stage.
  suggestions = suggestions_from_tasks({task("wouldApply"), task("warning")});
  ASSERT_EQ(suggestions.size(), 2u);
  EXPECT_EQ(suggestions[0].actionKind, "execute");
  EXPECT_EQ(suggestions[0].defaultActionLabel, "执行优化");
  // The second title is changed to tell the two apart; after the call the surviving title is "X",
  // so the earlier entry wins.
  suggestions[1].title = "second";
  dedupe_suggestions(suggestions);
  ASSERT_EQ(suggestions.size(), 1u);
  EXPECT_EQ(suggestions[0].title, "X");
}

TEST(OptimizationReport, ScoreSummaryAndCounters) {
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1767348000));
  // The nine entries are identical, yet issueCount below is 9: the builder counts what it is given
  // and does not merge duplicates.
  std::vector<OptimizationSuggestion> nine(9);
  auto dry = build_optimization_report(
      {}, tasks_with({{"wouldApply", 5}, {"warning", 2}, {"failed", 1}, {"alreadyOptimal", 15}}),
      {}, nine, true, now);
  EXPECT_EQ(dry.score, 56);
  // The counts come from the rows: 5 + 2 + 1 + 15 = 23 in total, and 2 warnings plus 1 failure
  // make the 3 that need a look.
  EXPECT_EQ(dry.summary, "Zorv 兼容检测完成：23 项 action，5 项可执行优化，3 项需要审查。");
  EXPECT_EQ(dry.issueCount, 9u);
  EXPECT_EQ(
      to_compact(dry.summaryMetrics),
      R"({"appliedCount":0,"failedCount":1,"taskCount":23,"warningCount":2,"wouldApplyCount":5,"zorvActionCoveragePercent":100.0})");

  EXPECT_EQ(
      build_optimization_report({}, tasks_with({{"warning", 7}, {"failed", 6}}), {}, {}, true, now)
          .score,
      0);
  // The score stops at 0 however large the counts are, as it does for the 7 warnings and 6
  // failures above.
  EXPECT_EQ(optimization_score(1000, 1000, 1000), 0);

  auto run = build_optimization_report({}, tasks_with({{"applied", 17}, {"skipped", 6}}), {},
                                       std::vector<OptimizationSuggestion>(3), false, now);
  EXPECT_EQ(run.score, 94);
  EXPECT_EQ(run.summary, "系统优化执行完成：17 项已执行，0 项需要审查，生成 3 条建议。");

  Json json = write_optimization_report(run);
  // Walking the object gives its keys in stored order, so this fails if the writer emits the
  // fields in another sequence.
  std::vector<std::string> keys;
  for (auto it = json.begin(); it != json.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "collectedAt", "score", "summary", "issueCount",
                                            "suggestions", "health", "tasks", "diagnostics",
                                            "summaryMetrics", "zorvCompatibility", "dryRun"}));
  EXPECT_EQ(json["collectedAt"], "2026-01-02T10:00:00+00:00");
  EXPECT_EQ(json["id"].get<std::string>().size(), 36u);
  EXPECT_EQ(json["dryRun"], false);
  // The rows here all share one id, so the 23 implemented actions are not a count of distinct row
  // ids.
  EXPECT_EQ(
      to_compact(json["zorvCompatibility"]),
      R"({"expectedActionCount":23,"implementedActionCount":23,"missingActions":[],"extraActions":[],"actionCoveragePercent":100.0,"targetDeltaPercent":2.0})");
  // Two reports must not share an id, even with the same collection time, which both have here.
  EXPECT_NE(write_optimization_report(dry)["id"], json["id"]);
}

}  // namespace
}  // namespace pt
