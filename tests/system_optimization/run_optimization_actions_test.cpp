/*
 * Tests the action table and the loop that turns each row into one task. For a row, the loop
 * settles platform support, selection and sudo permission before the action's own checks start,
 * and a row that is held back still yields a skipped task with its reason. The tests read that
 * order from the evidence texts and from the runs recorded by the fixture's runner. A dry run
 * passes over selection and sudo, but not over platform support.
 */
#include "system_optimization/run_optimization_actions.hpp"

#include <gtest/gtest.h>

#include "system_optimization/maintenance_fixture.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

using test::MaintenanceFixture;

// Copies the ids into strings so that the whole order can be compared in one assertion.
std::vector<std::string> ids_of(std::span<const OptimizationAction> actions) {
  std::vector<std::string> ids;
  for (const auto& a : actions) ids.emplace_back(a.id);
  return ids;
}

TEST(ActionTableTest, TwentyThreeRowsInTheirOrderWithTheirFlags) {
  auto actions = optimization_actions();
  EXPECT_EQ(ids_of(actions),
            (std::vector<std::string>{
                "system_maintenance",      "cache_refresh",           "saved_state_cleanup",
                "fix_broken_configs",      "network_optimization",    "sqlite_vacuum",
                "launch_services_rebuild", "font_cache_rebuild",      "dock_refresh",
                "prevent_network_dsstore", "memory_pressure_relief",  "network_stack_optimize",
                "disk_permissions_repair", "bluetooth_reset",         "spotlight_index_optimize",
                "periodic_maintenance",    "shared_file_list_repair", "disk_verify",
                "login_items_audit",       "quarantine_cleanup",      "launch_agents_cleanup",
                "notification_cleanup",    "coreduet_cleanup"}));
  // Row numbers here count from 1, while task indexes elsewhere count from 0: row 18, disk_verify,
  // is tasks[17].
  std::vector<std::size_t> sudo_rows, not_executable, not_low;
  for (std::size_t i = 0; i < actions.size(); ++i) {
    if (actions[i].requires_sudo) sudo_rows.push_back(i + 1);
    if (!actions[i].executable) not_executable.push_back(i + 1);
    if (actions[i].risk != "low") not_low.push_back(i + 1);
  }
  EXPECT_EQ(sudo_rows, (std::vector<std::size_t>{1, 5, 8, 11, 12, 13, 14, 15, 16}));
  // Rows 18 and 19, disk_verify and login_items_audit. The audit reports the same in a dry run and
  // in an execution.
  EXPECT_EQ(not_executable, (std::vector<std::size_t>{18, 19}));
  // Rows 13 and 18, the same two whose tasks are marked protected.
  EXPECT_EQ(not_low, (std::vector<std::size_t>{13, 18}));
}

TEST(ActionTableTest, TaskJsonHasItsThirteenKeysInOrder) {
  MaintenanceFixture f;
  auto options = MaintenanceFixture::dry_run();
  auto tasks = run_optimization_actions(std::nullopt, options, f.env());
  ASSERT_EQ(tasks.size(), 23u);
  // Compared as text, so a changed key order fails as well as a changed value. The evidence line
  // needs the raw string delimiter j because its text contains a closing parenthesis followed by a
  // quote, which would end a plain raw string.
  EXPECT_EQ(
      to_compact(optimization_task_to_json(tasks[17])),
      R"({"id":"zorv-disk_verify","zorvAction":"disk_verify","title":"Disk Health",)"
      R"("description":"Verify filesystem integrity","category":"maintenance","risk":"disabled",)"
      R"("status":"skipped","severity":"info",)"
      R"j("evidence":["Disk verify skipped (set enableDiskVerify to enable)"],"metrics":{},)j"
      R"("requiresSudo":false,"executable":false,"protected":true})");
  for (const auto& task : tasks)
    EXPECT_EQ(task.is_protected,
              task.zorv_action == "disk_permissions_repair" || task.zorv_action == "disk_verify")
        << task.id;
}

// The severity comes from the factory that made the outcome, not from the caller. Applied,
// alreadyOptimal and skipped are info; wouldApply, warning and failed are warnings.
TEST(ActionTableTest, SeverityFollowsTheStatus) {
  struct Case {
    ActionOutcome outcome;
    const char* status;
    const char* severity;
  } cases[] = {
      {ActionOutcome::applied("m"), "applied", "info"},
      {ActionOutcome::already_optimal("m"), "alreadyOptimal", "info"},
      {ActionOutcome::skipped("m"), "skipped", "info"},
      {ActionOutcome::would_apply("m"), "wouldApply", "warning"},
      {ActionOutcome::warning("m"), "warning", "warning"},
      {ActionOutcome::failed("m"), "failed", "warning"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(action_status_text(c.outcome.status), c.status);
    EXPECT_EQ(c.outcome.severity, c.severity);
    EXPECT_EQ(c.outcome.evidence, std::vector<std::string>{"m"});
  }
  // Metrics print sorted by key whatever the order of the calls: routeFlushed is added first and
  // comes out last.
  auto with = ActionOutcome::applied("m")
                  .with_metric("routeFlushed", false)
                  .with_metric("arpFlushed", true)
                  .with_metric("delta", std::int64_t{-3})
                  .with_metric("count", std::uint64_t{7});
  EXPECT_EQ(to_compact(metrics_to_json(with.metrics)),
            R"({"arpFlushed":true,"count":7,"delta":-3,"routeFlushed":false})");
}

TEST(RunOptimizationActionsTest, ExecutionRunsOnlyTheSelectedRow) {
  // A row can be selected by its task id or by its bare action id.
  for (const char* selector : {"zorv-cache_refresh", "cache_refresh"}) {
    MaintenanceFixture f;
    // Sudo is not allowed here, yet the privileged rows below report kNotSelected, so selection is
    // tested before sudo.
    auto options = MaintenanceFixture::execution(false);
    auto tasks = run_optimization_actions(std::set<std::string>{selector}, options, f.env());
    ASSERT_EQ(tasks.size(), 23u);
    for (const auto& task : tasks) {
      if (task.zorv_action == "cache_refresh") {
        EXPECT_EQ(task.status, "applied");
      } else {
        EXPECT_EQ(task.status, "skipped") << task.id;
        EXPECT_EQ(task.evidence, std::vector<std::string>{kNotSelected}) << task.id;
      }
    }
    // Only the row's own programs ran.
    EXPECT_EQ(f.runner.lines(), (std::vector<std::string>{"qlmanage -r cache", "qlmanage -r"}));
  }
}

// An empty set is not the same as no set: std::nullopt selects all rows, an empty set selects
// none.
TEST(RunOptimizationActionsTest, EmptySelectionSkipsEveryRowUnrun) {
  MaintenanceFixture f;
  // Sudo is allowed, which leaves the selection as the only reason to skip.
  auto options = MaintenanceFixture::execution(true);
  auto tasks = run_optimization_actions(std::set<std::string>{}, options, f.env());
  ASSERT_EQ(tasks.size(), 23u);
  for (const auto& task : tasks) EXPECT_EQ(task.evidence, std::vector<std::string>{kNotSelected});
  EXPECT_TRUE(f.runner.runs.empty());
}

TEST(RunOptimizationActionsTest, WithoutSudoThePrivilegedRowsAreSkippedBeforeTheirChecks) {
  MaintenanceFixture f;
  auto options = MaintenanceFixture::execution(false);
  auto tasks = run_optimization_actions(std::nullopt, options, f.env());
  for (const auto& task : tasks) {
    // Both directions are checked: a privileged row must give this reason, and no other row may
    // borrow it.
    if (task.requires_sudo)
      EXPECT_EQ(task.evidence, std::vector<std::string>{kSudoNotAllowed}) << task.id;
    else
      EXPECT_NE(task.evidence, std::vector<std::string>{kSudoNotAllowed}) << task.id;
  }
  // The skip has to come before a row's read-only checks as well. The programs listed below belong
  // to such checks, so a single run of one would show that the sudo test came too late.
  for (const auto& run : f.runner.runs) {
    EXPECT_NE(run.program, "sudo") << run.line();
    for (const char* check : {"mdutil", "route", "dscacheutil", "system_profiler", "stat",
                              "memory_pressure", "pmset", "id"})
      EXPECT_NE(run.program, check) << run.line();
  }
  EXPECT_TRUE(f.runner.lines_of("pgrep").empty());  // the font check's browsers

  // A dry run skips nothing for either reason.
  MaintenanceFixture g;
  auto dry = MaintenanceFixture::dry_run();
  // The empty selection would skip each row in an execution; in a dry run it is ignored.
  for (const auto& task : run_optimization_actions(std::set<std::string>{}, dry, g.env())) {
    EXPECT_NE(task.evidence, std::vector<std::string>{kNotSelected});
    EXPECT_NE(task.evidence, std::vector<std::string>{kSudoNotAllowed});
  }
  // The Spotlight row needs sudo to execute, but its check still runs in a dry run.
  EXPECT_FALSE(g.runner.lines_of("mdutil").empty());
}

TEST(RunOptimizationActionsTest, UnknownRowFails) {
  MaintenanceFixture f;
  // This overload takes the rows from the caller, which allows an id that no action handles. Such
  // a row becomes a failed task instead of being dropped or ending the loop.
  const OptimizationAction rows[] = {
      {"defrag_everything", "T", "D", "maintenance", "low", false, true}};
  auto options = MaintenanceFixture::dry_run();
  auto tasks = run_optimization_actions(rows, std::nullopt, options, f.env());
  ASSERT_EQ(tasks.size(), 1u);
  EXPECT_EQ(tasks[0].status, "failed");
  EXPECT_EQ(tasks[0].severity, "warning");
  EXPECT_EQ(tasks[0].evidence, std::vector<std::string>{"未知优化项: defrag_everything"});
  EXPECT_TRUE(tasks[0].metrics.empty());
}

TEST(RunOptimizationActionsTest, UnsupportedPlatformRunsNothingAndSkipsEveryRow) {
  // Platform support holds back even a dry run, which would otherwise start programs for its
  // checks.
  for (bool dry : {true, false}) {
    MaintenanceFixture f;
    f.home.write("Library/Application Support/Dock/a.db", "x");
    auto options = dry ? MaintenanceFixture::dry_run() : MaintenanceFixture::execution(true);
    // Switched on so that disk_verify has no skip reason of its own and must report the platform
    // like the others.
    options.enable_disk_verify = true;
    auto tasks = run_optimization_actions(std::nullopt, options, f.env(false));
    ASSERT_EQ(tasks.size(), 23u);
    for (const auto& task : tasks) {
      EXPECT_EQ(task.status, "skipped");
      EXPECT_EQ(task.evidence, std::vector<std::string>{kUnavailableOnPlatform});
    }
    EXPECT_TRUE(f.runner.runs.empty());
    EXPECT_TRUE(path_exists(f.home.path("Library/Application Support/Dock/a.db")));
  }
}

// Every program unavailable and an empty home: what a machine without any of them gets.
TEST(RunOptimizationActionsTest, StatusesWhenNoProgramCanStart) {
  MaintenanceFixture f;
  auto dry = MaintenanceFixture::dry_run();
  std::vector<std::string> statuses;
  for (const auto& task : run_optimization_actions(std::nullopt, dry, f.env()))
    statuses.push_back(task.status);
  // In table order, so the seventh entry, warning, is launch_services_rebuild. Several
  // alreadyOptimal entries mean only that no problem was found: without osascript there are no
  // login items to check, and without stat no foreign owner is seen.
  EXPECT_EQ(statuses, (std::vector<std::string>{
                          "wouldApply",     "wouldApply", "alreadyOptimal", "alreadyOptimal",
                          "wouldApply",     "skipped",    "warning",        "wouldApply",
                          "wouldApply",     "wouldApply", "skipped",        "wouldApply",
                          "alreadyOptimal", "wouldApply", "alreadyOptimal", "skipped",
                          "skipped",        "skipped",    "alreadyOptimal", "skipped",
                          "alreadyOptimal", "skipped",    "skipped"}));

  // An execution without sudo: the caches and the Dock are refreshed; the .DS_Store
  // setting could not be written, which is not reported as done.
  auto run = MaintenanceFixture::execution(false);
  std::vector<std::string> changed;
  // Skipped and alreadyOptimal rows are left out, so a privileged row that got past the sudo test
  // and changed something would lengthen this list.
  for (const auto& task : run_optimization_actions(std::nullopt, run, f.env()))
    if (task.status == "applied" || task.status == "warning")
      changed.push_back(task.zorv_action + " " + task.status);
  EXPECT_EQ(changed,
            (std::vector<std::string>{"cache_refresh applied", "launch_services_rebuild warning",
                                      "dock_refresh applied", "prevent_network_dsstore warning"}));
}

#if !defined(__APPLE__)
TEST(RunOptimizationActionsTest, ThisBuildHasNoMaintenancePrograms) {
  // Debian's stat, sysctl, killall, pkill and route mean other things.
  EXPECT_FALSE(kMaintenanceSupported);
  // Even if support were wrongly reported, the runs would end in this recorder and no real program
  // would start.
  test::ScriptedProcessRunner runner;
  SystemClock clock;
  // Unlike the fixture's env(false), this environment is not told that the platform is
  // unsupported; the build has to decide it.
  auto env = make_maintenance_env(runner, clock, SystemRoots{});
  auto options = MaintenanceFixture::execution(true);
  auto tasks = run_optimization_actions(std::nullopt, options, env);
  for (const auto& task : tasks)
    EXPECT_EQ(task.evidence, std::vector<std::string>{kUnavailableOnPlatform});
  EXPECT_TRUE(runner.runs.empty());
}
#endif

}  // namespace
}  // namespace pt
