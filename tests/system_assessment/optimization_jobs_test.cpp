/*
 * Runs the quick assessment, the deep assessment and the execution on a scripted machine, then the
 * matching commands through the dispatcher on the real platform. The JobsTest cases set up the
 * machine first and read the finished JSON report, so the texts and numbers are those a caller
 * receives. The machine's runner collects the started programs over a whole test, which lets a
 * test prove that something was not started. The OptimizationCommands cases expect the actions to
 * be unavailable and therefore hold only off macOS.
 */
#include "system_assessment/optimization_jobs.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "system_assessment/assessment_fixture.hpp"
#include "system_optimization/run_optimization_actions.hpp"

namespace pt {
namespace {

// Every program unable to start, an empty home, 50 % disk, 40 % memory, one day up.
struct JobsTest : ::testing::Test {
  test::AssessmentFixture machine;

  Json quick() {
    AssessmentEnv env = machine.env();
    return write_optimization_report(run_quick_assessment(env));
  }
  // Takes the request as JSON, so the reader's defaults are tested together with the job. With
  // supported false the platform gate is shut.
  Json execute(const Json& request_json, bool supported = true) {
    auto request = read_execute_optimization_request(request_json);
    EXPECT_TRUE(request) << request.error();
    AssessmentEnv env = machine.env(supported);
    auto report = run_system_optimization_job(*request, env);
    EXPECT_TRUE(report) << report.error();
    return write_optimization_report(*report);
  }
};

// Returns a set because these checks ask which actions have a status and not in what order. A
// repeated action would not show, so the number of tasks is checked separately.
std::set<std::string> actions_with_status(const Json& report, const std::string& status) {
  std::set<std::string> out;
  for (const auto& task : report["tasks"])
    if (task["status"] == status) out.insert(task["zorvAction"].get<std::string>());
  return out;
}

// Keeps the order of the report, which is part of what the tests check.
std::vector<std::string> suggestion_ids(const Json& report) {
  std::vector<std::string> ids;
  for (const auto& s : report["suggestions"]) ids.push_back(s["id"].get<std::string>());
  return ids;
}

TEST_F(JobsTest, QuickAssessmentOfAMachineWithoutItsPrograms) {
  Json report = quick();
  ASSERT_EQ(report["tasks"].size(), 23u);
  EXPECT_EQ(actions_with_status(report, "wouldApply"),
            (std::set<std::string>{"system_maintenance", "cache_refresh", "network_optimization",
                                   "font_cache_rebuild", "dock_refresh", "prevent_network_dsstore",
                                   "network_stack_optimize", "bluetooth_reset"}));
  EXPECT_EQ(actions_with_status(report, "warning"),
            std::set<std::string>{"launch_services_rebuild"});
  EXPECT_EQ(report["tasks"][6]["evidence"][0], "lsregister not found");
  // 8 actions would apply and 1 warns, which leaves 14 of the 23. How those split between the two
  // statuses is left open.
  EXPECT_EQ(actions_with_status(report, "alreadyOptimal").size() +
                actions_with_status(report, "skipped").size(),
            14u);

  // Each of the eight applicable actions and the one with a warning gives a suggestion, named by
  // its action with "zorv-" in front.
  EXPECT_EQ(
      suggestion_ids(report),
      (std::vector<std::string>{
          "zorv-system_maintenance", "zorv-cache_refresh", "zorv-network_optimization",
          "zorv-launch_services_rebuild", "zorv-font_cache_rebuild", "zorv-dock_refresh",
          "zorv-prevent_network_dsstore", "zorv-network_stack_optimize", "zorv-bluetooth_reset"}));
  for (const auto& s : report["suggestions"]) EXPECT_EQ(s["actionKind"], "execute") << s["id"];
  EXPECT_EQ(report["issueCount"], 9);
  // At most five suggestions are charged, at 2 points each, so the nine take 10 points. The other
  // 24 come off for the task rows.
  EXPECT_EQ(report["score"], 66);
  EXPECT_EQ(report["summary"], "Zorv 兼容检测完成：23 项 action，8 项可执行优化，1 项需要审查。");
  EXPECT_EQ(report["dryRun"], true);
  // The quick assessment never times searches.
  EXPECT_TRUE(machine.runner.lines_of("mdfind").empty());
  // The facts come from the reader; 400 of 1000 bytes round to 0.0 of 0.0 GiB, so the
  // percentage is the inputs' own.
  EXPECT_EQ(report["health"]["memoryUsedPercent"], 40.0);
  EXPECT_EQ(report["health"]["diskUsedPercent"], 50.0);
  EXPECT_EQ(report["health"]["uptimeDays"], 1.0);
}

TEST_F(JobsTest, DiskPressureLeadsTheQuickAssessmentWithoutTheDeepClues) {
  // 950 of 1000 bytes used is the 95% that the evidence below quotes.
  machine.disk_used_per_mille(950);
  machine.access = FullDiskAccessState::missing;  // never asked in a quick assessment
  Json report = quick();
  ASSERT_GE(report["suggestions"].size(), 1u);
  EXPECT_EQ(report["suggestions"][0]["id"], "disk-pressure");
  EXPECT_EQ(report["suggestions"][0]["severity"], "critical");
  EXPECT_EQ(report["suggestions"][0]["evidence"][0], "磁盘已使用 95%");
  EXPECT_EQ(report["score"], 66);  // the suggestions beyond five cost nothing more
  // Zero means unmeasured here: the quick assessment does not sum folders. The access flag
  // likewise stays false although the machine is set to missing.
  EXPECT_EQ(report["health"]["hiddenSpaceBytes"], 0);
  EXPECT_EQ(report["health"]["developerCacheBytes"], 0);
  EXPECT_EQ(report["health"]["fullDiskAccessMissing"], false);
  for (const char* id : {"full-disk-access", "developer-cache", "hidden-space"})
    for (const auto& s : report["suggestions"]) EXPECT_NE(s["id"], id);
}

TEST_F(JobsTest, DeepAssessmentMeasuresTheCluesAndAccess) {
  machine.access = FullDiskAccessState::missing;
  machine.home.write("Library/Logs/a.log", "12345");
  machine.home.write("Library/Caches/Homebrew/b", "123456789");
  AssessmentEnv env = machine.env();
  Json report = write_optimization_report(run_deep_assessment_job(env));
  EXPECT_EQ(report["health"]["fullDiskAccessMissing"], true);
  // 5 bytes of logs and 9 of Homebrew cache; only the 9 count as developer cache in the next
  // check.
  EXPECT_EQ(report["health"]["hiddenSpaceBytes"], 14);
  EXPECT_EQ(report["health"]["developerCacheBytes"], 9);
  EXPECT_EQ(report["suggestions"][0]["id"], "full-disk-access");
  EXPECT_EQ(report["dryRun"], true);
}

TEST_F(JobsTest, ExecutionOfEveryActionWithoutSudo) {
  // An empty object leaves the fields at their defaults: every action is selected and sudo is not
  // allowed.
  Json report = execute(Json::object());
  ASSERT_EQ(report["tasks"].size(), 23u);
  int privileged = 0;
  for (const auto& task : report["tasks"]) {
    if (!task["requiresSudo"].get<bool>()) continue;
    ++privileged;
    EXPECT_EQ(task["status"], "skipped") << task["id"];
    EXPECT_EQ(task["evidence"][0], kSudoNotAllowed) << task["id"];
  }
  EXPECT_EQ(privileged, 9);
  // The skipped status alone would not prove that sudo was left untried; the runner's record does.
  EXPECT_TRUE(machine.runner.lines_of("sudo").empty());
  EXPECT_EQ(actions_with_status(report, "applied"),
            (std::set<std::string>{"cache_refresh", "dock_refresh"}));
  // A refused settings write is not reported as done.
  EXPECT_EQ(actions_with_status(report, "warning"),
            (std::set<std::string>{"launch_services_rebuild", "prevent_network_dsstore"}));
  // The two suggestions cost 2 points each, and the other 16 come off for the task rows.
  EXPECT_EQ(report["score"], 80);
  EXPECT_EQ(report["summary"], "系统优化执行完成：2 项已执行，2 项需要审查，生成 2 条建议。");
  EXPECT_EQ(report["dryRun"], false);
}

TEST_F(JobsTest, ExecutionRequestForms) {
  // An empty list is not the same as an absent one: it selects nothing, while an absent list
  // selects every action.
  Json none = execute(Json{{"selectedTaskIds", Json::array()}});
  for (const auto& task : none["tasks"]) EXPECT_EQ(task["evidence"][0], kNotSelected);
  EXPECT_EQ(none["score"], 100);
  // Shows that the rows were really left unrun and not merely reported as skipped.
  EXPECT_TRUE(machine.runner.lines_of("qlmanage").empty());

  // The array form gives the fields by position, the selected ids first, and needs all three of
  // them.
  Json one = execute(Json::array({Json::array({"cache_refresh"}), true, false}));
  EXPECT_EQ(actions_with_status(one, "applied"), std::set<std::string>{"cache_refresh"});
  // The other 22 of the 23 rows are skipped, so naming one action does not start its neighbours.
  EXPECT_EQ(actions_with_status(one, "skipped").size(), 22u);

  // Unknown keys are ignored, and an explicit null for allowSudo reads as false, the same as
  // leaving it out.
  auto request = read_execute_optimization_request(Json{{"x", 1}, {"allowSudo", nullptr}});
  ASSERT_TRUE(request);
  EXPECT_FALSE(request->selectedTaskIds);
  EXPECT_FALSE(request->allowSudo);
  // An array with too few or too many elements is refused instead of being filled up or cut, and
  // so are a bare string and a flag given as text.
  for (const Json& bad : {Json::array({nullptr, true}), Json::array({nullptr, true, false, 1}),
                          Json("cache_refresh"), Json{{"allowSudo", "yes"}}})
    EXPECT_FALSE(read_execute_optimization_request(bad)) << bad.dump();
}

// Off macOS only the rows an execution selected meet the platform gate; the others say
// they were not selected, as they do on macOS, and leave the score alone.
TEST_F(JobsTest, ExecutionOffMacOSTellsTheRowsNotSelected) {
  const std::string unavailable = "此平台不支持该优化项 (unavailable on this platform)";
  Json none = execute(Json{{"selectedTaskIds", Json::array()}}, false);
  ASSERT_EQ(none["tasks"].size(), 23u);
  for (const auto& task : none["tasks"]) {
    EXPECT_EQ(task["status"], "skipped") << task["id"];
    EXPECT_EQ(task["evidence"], Json::array({"未选择执行此优化项"})) << task["id"];
  }
  // Rows that were not selected cost no points, so an execution of nothing keeps the full score.
  EXPECT_EQ(none["score"], 100);

  // An action can be selected by its bare name or with the "zorv-" prefix; the loop below expects
  // both forms to find their row.
  Json two = execute(Json{{"selectedTaskIds", Json::array({"cache_refresh", "zorv-disk_verify"})},
                          {"allowSudo", true}},
                     false);
  // Chosen and other rows end with the same status, so the evidence is what tells them apart.
  for (const auto& task : two["tasks"]) {
    bool chosen = task["zorvAction"] == "cache_refresh" || task["zorvAction"] == "disk_verify";
    EXPECT_EQ(task["status"], "skipped") << task["id"];
    EXPECT_EQ(task["evidence"], Json::array({chosen ? unavailable : "未选择执行此优化项"}))
        << task["id"];
  }
  // The facts were probed; no action ran.
  EXPECT_TRUE(machine.runner.lines_of("qlmanage").empty());
  auto lines = machine.runner.lines();
  // The whole command line is compared, so a start of diskutil with other arguments would not
  // count as the action.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "diskutil verifyVolume /"), 0);
}

// Every program an assessment or an execution starts (status probes, system facts,
// CPU diagnostics, actions) is given a time limit.
TEST_F(JobsTest, EveryProgramRunsWithATimeLimit) {
  // Both calls below record into the same runner. Sudo and disk verification are switched on so
  // that the actions depending on them are reached too.
  AssessmentEnv env = machine.env();
  (void)run_deep_assessment_job(env);
  (void)execute(Json{{"allowSudo", true}, {"enableDiskVerify", true}});
  // Guards the loop below, which would pass without testing anything if no runs had been recorded.
  ASSERT_GT(machine.runner.runs.size(), 40u);
  for (const auto& run : machine.runner.runs) {
    // The lower bound also catches a run whose limit was left at zero.
    EXPECT_GE(run.timeout, std::chrono::seconds(5)) << run.line();
    EXPECT_LE(run.timeout, std::chrono::seconds(300)) << run.line();
  }
  EXPECT_FALSE(machine.runner.lines_of("sw_vers").empty());  // the status probes ran
}

// The commands on this machine: the real reader, no macOS programs, and the platform
// gate that leaves every action unrun.
TEST(OptimizationCommands, OnThisPlatformEveryActionIsSkippedAndTheFactsAreReal) {
  test::TempHome home;
  // The fixed system locations are moved below the throwaway home, so the machine's own files
  // there do not affect the outcome.
  test::TestContext app(home.root() + "/system");
  const std::string skipped = "此平台不支持该优化项 (unavailable on this platform)";
  for (const char* command : {"plan_system_optimization", "plan_deep_system_optimization",
                              "execute_system_optimization"}) {
    // Only the execution gets a request; the two plan commands are called with an empty object.
    Json args = Json::object();
    if (std::string(command) == "execute_system_optimization")
      args["request"] = Json{{"allowSudo", true}};
    auto report = app.call(command, args);
    ASSERT_TRUE(report) << command << ": " << report.error();
    ASSERT_EQ((*report)["tasks"].size(), 23u);
    for (const auto& task : (*report)["tasks"]) {
      EXPECT_EQ(task["status"], "skipped") << command;
      EXPECT_EQ(task["evidence"][0], skipped) << command;
    }
    // The real figures differ between machines, so the test can only ask that they are above zero.
    EXPECT_GT((*report)["health"]["diskTotalGb"].get<double>(), 0.0) << command;
    EXPECT_GT((*report)["health"]["memoryTotalGb"].get<double>(), 0.0) << command;
    // The two plan commands report a dry run. The execution does not, even though the platform
    // gate left its actions unrun.
    EXPECT_EQ((*report)["dryRun"], std::string(command) != "execute_system_optimization");
  }
}

TEST(OptimizationCommands, OnThisPlatformAnExecutionOfNothingTellsEveryRowNotSelected) {
  test::TempHome home;
  test::TestContext app(home.root() + "/system");
  auto report = app.call("execute_system_optimization",
                         Json{{"request", Json{{"selectedTaskIds", Json::array()}}}});
  ASSERT_TRUE(report) << report.error();
  ASSERT_EQ((*report)["tasks"].size(), 23u);
  for (const auto& task : (*report)["tasks"]) {
    EXPECT_EQ(task["status"], "skipped") << task["id"];
    EXPECT_EQ(task["evidence"], Json::array({"未选择执行此优化项"})) << task["id"];
  }
  // No row lowers the score; only what this machine's facts recommend may.
  for (const auto& suggestion : (*report)["suggestions"])
    EXPECT_FALSE(suggestion["id"].get<std::string>().starts_with("zorv-")) << suggestion["id"];
  // Five suggestions are the most that are charged, at 2 points each: three would give a score of
  // 94, and eight would give 90.
  auto recommended = std::min<std::int64_t>((*report)["issueCount"].get<std::int64_t>(), 5);
  EXPECT_EQ((*report)["score"], 100 - 2 * recommended);
}

TEST(OptimizationCommands, RequestsTheBridgeRefuses) {
  test::TempHome home;
  test::TestContext app(home.root() + "/system");
  // No action runs on this platform, so the call shows only that the bridge accepts the array
  // form.
  auto ok = app.call("execute_system_optimization",
                     Json{{"request", Json::array({Json::array({"cache_refresh"}), true, false})}});
  EXPECT_TRUE(ok) << ok.error();
  // An object with none of the known fields is still a valid request, because each of them has a
  // default.
  EXPECT_TRUE(app.call("execute_system_optimization", Json{{"request", Json{{"x", 1}}}}));

  auto two =
      app.call("execute_system_optimization", Json{{"request", Json::array({nullptr, true})}});
  ASSERT_FALSE(two);
  // The full text is compared here: it names the argument, the command, the length found and the
  // number of elements expected.
  EXPECT_EQ(two.error(),
            "invalid args `request` for command `execute_system_optimization`: invalid length 2, "
            "expected struct ExecuteSystemOptimizationRequest with 3 elements");
  auto four = app.call("execute_system_optimization",
                       Json{{"request", Json::array({nullptr, true, false, false})}});
  ASSERT_FALSE(four);
  EXPECT_TRUE(
      four.error().starts_with("invalid args `request` for command "
                               "`execute_system_optimization`: "))
      << four.error();

  // Sent as text because a Json object holds each key once, so the repeated allowSudo would be
  // lost before the call.
  auto twice = app.call_text("execute_system_optimization",
                             R"({"request":{"allowSudo":true,"allowSudo":false}})");
  ASSERT_FALSE(twice);
  EXPECT_TRUE(
      twice.error().starts_with("invalid args `request` for command "
                                "`execute_system_optimization`: "))
      << twice.error();
  // The message has to name the repeated field, not just the argument that contains it.
  EXPECT_NE(twice.error().find("allowSudo"), std::string::npos) << twice.error();

  // The request argument itself is required, although each field inside it may be left out.
  auto missing = app.call("execute_system_optimization");
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("request"), std::string::npos);
}

}  // namespace
}  // namespace pt
