// An action ends at the first program that passes its time limit and its row fails
// with that program's text; every program any action, probe or fact runs has a limit.
#include "system_optimization/action_time_out.hpp"

#include <gtest/gtest.h>

#include "platform/program_time_limits.hpp"
#include "system_optimization/maintenance_fixture.hpp"
#include "system_optimization/run_optimization_actions.hpp"

namespace pt {
namespace {

using namespace std::chrono_literals;
using test::MaintenanceFixture;

// Returns a reference into the given vector, so the vector must outlive it. A missing row throws,
// which fails the test with the name instead of reading past the end.
const OptimizationTask& task_of(const std::vector<OptimizationTask>& tasks, const std::string& id) {
  for (const auto& task : tasks)
    if (task.zorv_action == id) return task;
  throw std::runtime_error("no row " + id);
}

TEST(ActionTimeOutTest, TheFirstProgramPastItsLimitEndsTheAction) {
  struct Case {
    std::string action;
    // For a command under sudo the list starts with sudo, but the text names the program it wraps:
    // periodic, not sudo.
    std::vector<std::string> timed_out_argv;  // program first
    std::string text;
    std::vector<std::string> lines;  // every program run, the timed-out one last
  } cases[] = {
      // Taken for "Firefox is not running", the fonts would be cleared under it.
      {"font_cache_rebuild",
       {"pgrep", "-x", "Firefox"},
       "pgrep 运行超时，已终止 (timed out after 5 s)",
       {"pgrep -x Firefox"}},
      {"periodic_maintenance",
       {"sudo", "-n", "periodic", "daily", "weekly", "monthly"},
       "periodic 运行超时，已终止 (timed out after 300 s)",
       {"sh -c command -v 'periodic'", "sudo -n periodic daily weekly monthly"}},
      {"disk_verify",
       {"diskutil", "verifyVolume", "/"},
       "diskutil 运行超时，已终止 (timed out after 300 s)",
       {"diskutil verifyVolume /"}},
  };
  for (const auto& c : cases) {
    MaintenanceFixture f;
    f.program_exists("periodic");
    f.runner.reply_to(c.timed_out_argv, test::times_out());
    auto options = MaintenanceFixture::execution(true);
    options.enable_disk_verify = true;
    // Just the one action is selected, so the list of commands that ran belongs to it alone.
    auto tasks = run_optimization_actions(std::set<std::string>{c.action}, options, f.env());
    const OptimizationTask& task = task_of(tasks, c.action);
    EXPECT_EQ(task.status, "failed") << c.action;
    EXPECT_EQ(task.severity, "warning") << c.action;
    EXPECT_EQ(task.evidence, std::vector<std::string>{c.text}) << c.action;
    // A time-out leaves no metrics, even for periodic maintenance, which otherwise reports the age
    // of its log.
    EXPECT_TRUE(task.metrics.empty()) << c.action;
    // Comparing the whole list proves that nothing runs after the time-out. The font action would
    // otherwise go on to ask for the other browsers and then clear the databases.
    EXPECT_EQ(f.runner.lines(), c.lines) << c.action;
  }
}

TEST(ActionTimeOutTest, EveryProgramOfEveryActionHasATimeLimit) {
  for (bool answer : {false, true}) {
    MaintenanceFixture f;
    // Programs that answer take the actions further down their paths.
    if (answer) f.runner.outcome = test::exits(0, "ok");
    for (auto options : {MaintenanceFixture::dry_run(), MaintenanceFixture::execution(true)}) {
      options.enable_disk_verify = true;
      // With no selection given, the run covers the full set of actions. Both passes add to the
      // same recorded list.
      run_optimization_actions(std::nullopt, options, f.env());
    }
    // Without this lower bound the loop below would also pass if hardly anything had been run.
    ASSERT_GT(f.runner.runs.size(), 40u);
    for (const auto& run : f.runner.runs) {
      EXPECT_GE(run.timeout, 5s) << run.line();
      EXPECT_LE(run.timeout, 300s) << run.line();
    }
  }
}

// The limit depends on the arguments as well as the program: diskutil gets 15 seconds for info but
// 300 for verifyVolume, and mdutil 30 for -s but 180 for -E. Behind sudo the wrapped command
// decides, as mdutil -E shows; sudo with nothing to run gets 5 seconds. lsregister is given by its
// full path and still gets its 300.
TEST(ProgramTimeLimitsTest, ReadingsGetSecondsAndDiskWorkMinutes) {
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::chrono::seconds limit;
  } cases[] = {
      {"sysctl", {"-n", "hw.memsize"}, 5s},
      {"sw_vers", {"-productVersion"}, 5s},
      {"pgrep", {"-x", "Dock"}, 5s},
      {"diskutil", {"info", "-plist", "/"}, 15s},
      {"diskutil", {"verifyVolume", "/"}, 300s},
      {"sudo", {"-n", "diskutil", "resetUserPermissions", "/", "501"}, 300s},
      {"sudo", {"-n", "periodic", "daily", "weekly", "monthly"}, 300s},
      {"sudo", {"-n", "mdutil", "-E", "/"}, 180s},
      {"mdutil", {"-s", "/"}, 30s},
      {"/System/Library/Frameworks/CoreServices.framework/Support/lsregister", {"-gc"}, 300s},
      {"system_profiler", {"SPPowerDataType", "-json"}, 60s},
      {"sudo", {}, 5s},
  };
  for (const auto& c : cases)
    EXPECT_EQ(program_time_limit(c.program, c.args), c.limit) << c.program;
}

}  // namespace
}  // namespace pt
