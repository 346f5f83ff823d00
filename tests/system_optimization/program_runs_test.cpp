/*
 * Covers the thin layer between maintenance actions and programs, plus the number helpers they
 * share. A scripted runner stands in for real processes: it returns prepared replies and records
 * each run, so a test can check both the answer and the exact command line.
 */
#include "system_optimization/program_runs.hpp"

#include <gtest/gtest.h>

#include "support/scripted_process_runner.hpp"
#include "system_optimization/maintenance_numbers.hpp"

namespace pt {
namespace {

using test::cannot_start;
using test::exits;

TEST(ProgramRunsTest, CaptureTrimsAnyExitAndIsNoneOnlyWhenNotStarted) {
  test::ScriptedProcessRunner runner;
  runner.on("a", {}, exits(1, "  text\n\n"));
  // The byte 0xff is never valid in UTF-8, so it comes back as U+FFFD, the bytes EF BF BD.
  runner.on("b", {}, exits(0, "ok\xff\n"));
  runner.on("c", {}, cannot_start());
  EXPECT_EQ(run_capture(runner, "a", {}), "text");
  EXPECT_EQ(run_capture(runner, "b", {}), "ok\xEF\xBF\xBD");
  EXPECT_EQ(run_capture(runner, "c", {}), std::nullopt);
  // This variant folds "not started" into empty text, so its callers cannot tell the two apart.
  EXPECT_EQ(run_capture_text(runner, "c", {}), "");
}

TEST(ProgramRunsTest, SucceedsOnlyOnExitZero) {
  struct Case {
    test::Reply reply;
    bool succeeds;
  } cases[] = {
      {exits(0), true},        {exits(1), false},
      {exits(-1), false},                                                // ended by a signal
      {cannot_start(), false}, {ProcessOutput{0, true, "", ""}, false},  // timed out
  };
  // The last row has exit code 0 but timed out, so the code alone must not decide.
  for (const auto& c : cases) {
    test::ScriptedProcessRunner runner;
    runner.outcome = c.reply;
    EXPECT_EQ(run_succeeds(runner, "p", {}), c.succeeds);
  }
}

TEST(ProgramRunsTest, ProgramTestQuotesTheNameAsOneShellWord) {
  test::ScriptedProcessRunner runner;
  // The fallback reply for runs without a scripted one; the name it's therefore counts as absent.
  runner.outcome = exits(1);
  runner.on("sh", {"-c", "command -v 'sqlite3'"}, exits(0));
  EXPECT_TRUE(command_exists(runner, "sqlite3"));
  EXPECT_FALSE(command_exists(runner, "it's"));
  ASSERT_EQ(runner.runs.size(), 2u);
  // An apostrophe closes the quotes, is added escaped, and reopens them. The name stays one word
  // and the shell expands nothing in it.
  EXPECT_EQ(runner.runs[1].args, (std::vector<std::string>{"-c", "command -v 'it'\\''s'"}));
  EXPECT_EQ(shell_single_quoted(""), "''");
  EXPECT_EQ(shell_single_quoted("'$(x)'"), "''\\''$(x)'\\'''");
}

TEST(ProgramRunsTest, PrivilegedStepsNeverWaitForAPassword) {
  test::ScriptedProcessRunner runner;
  runner.outcome = exits(1);
  EXPECT_FALSE(run_privileged(runner, "route", {"-n", "flush"}));
  // With -n, sudo fails at once instead of prompting.
  EXPECT_EQ(runner.lines(), std::vector<std::string>{"sudo -n route -n flush"});
}

TEST(ProgramRunsTest, RunningProcessesKeepListOrder) {
  test::ScriptedProcessRunner runner;
  runner.outcome = exits(1);
  // Arc is scripted before Safari, so the expected order can only come from the list passed in.
  runner.on("pgrep", {"-x", "Arc"}, exits(0));
  runner.on("pgrep", {"-x", "Safari"}, exits(0));
  EXPECT_EQ(running_processes(runner, {"Firefox", "Safari", "Arc"}),
            (std::vector<std::string>{"Safari", "Arc"}));
  EXPECT_EQ(joined_names({"Safari", "Arc"}), "Safari, Arc");
}

// Surrounding blanks and one plus sign are accepted. UINT64_MAX + 1 gives no value instead of
// wrapping to 0.
TEST(MaintenanceNumbersTest, UnsignedText) {
  struct Case {
    const char* text;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"+42", 42},
      {" 7\n", 7},
      {"0", 0},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},
      {"-1", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"4 2", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_unsigned_text(c.text), c.value) << c.text;
}

TEST(MaintenanceNumbersTest, SizeInMegabytesOrGigabytes) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0.0 MB"},           {52428799, "50.0 MB"},     {52428800, "50.0 MB"},
      {115343360, "110.0 MB"}, {1073741823, "1024.0 MB"}, {1073741824, "1.0 GB"},
      {5368709120, "5.0 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_size_mb_gb(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace pt
