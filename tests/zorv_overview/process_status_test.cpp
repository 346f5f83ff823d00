/*
 * Checks the parsing of ps output, from a single line up to the list of busiest processes. Lines
 * that do not parse are left out, and the rest are ordered by CPU and cut to five. A separate
 * counter handles the plain pid listing.
 */
#include "zorv_overview/process_status.hpp"

#include <gtest/gtest.h>

#include "support/scripted_process_runner.hpp"

namespace pt {
namespace {

using test::cannot_start;
using test::exits;

TEST(ProcessStatus, ParsesLines) {
  auto chrome = parse_ps_line(
      "  812     1  12.5  3.1 /Applications/Google Chrome.app/Contents/MacOS/Google   Chrome");
  ASSERT_TRUE(chrome);
  EXPECT_EQ(chrome->pid, 812);
  EXPECT_EQ(chrome->ppid, 1);
  EXPECT_EQ(chrome->cpu, 12.5);
  EXPECT_EQ(chrome->memory, 3.1);
  // Runs of spaces in the command become one. The name is what follows the last slash, so its own
  // space is kept.
  EXPECT_EQ(chrome->command, "/Applications/Google Chrome.app/Contents/MacOS/Google Chrome");
  EXPECT_EQ(chrome->name, "Google Chrome");
  auto bare = parse_ps_line("5 1 0.0 0.1");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->command, "");
  EXPECT_EQ(bare->name, "");
  EXPECT_EQ(parse_ps_line("7 1 0.0 0.1 kernel_task")->name, "kernel_task");
  // A line needs four valid numbers, though the command may be absent. The fourth text has a pid
  // too large for 32 bits.
  for (const char* bad :
       {"5 1 x 0.1 cmd", "5 1 0.0", "a 1 0.0 0.1 cmd", "99999999999 1 0 0 cmd", ""})
    EXPECT_FALSE(parse_ps_line(bad)) << bad;
}

TEST(ProcessStatus, TopFiveStableByCpu) {
  test::OnlyScriptedRunner runner;
  runner.reply_to(
      {"ps", "-axo", "pid=,ppid=,pcpu=,pmem=,comm="},
      exits(0,
            "1 0 1.0 0 /a/one\n2 0 1.0 0 /a/two\n3 0 bad 0 /a/skip\n4 0 1.0 0 /a/three\n"
            "5 0 1.0 0 /a/four\n6 0 9.5 0 /a/busy\n7 0 1.0 0 /a/five\n8 0 1.0 0 /a/six\n"));
  auto top = collect_top_processes(runner);
  std::vector<std::string> names;
  for (const auto& p : top) names.push_back(p.name);
  // Six processes tie at 1.0 and must keep their input order, so the sort has to be stable for one
  // to four to stay.
  EXPECT_EQ(names, (std::vector<std::string>{"busy", "one", "two", "three", "four"}));
  test::OnlyScriptedRunner none;
  EXPECT_TRUE(collect_top_processes(none).empty());
}

TEST(ProcessStatus, CountsNonEmptyLines) {
  EXPECT_EQ(count_process_lines("  1\n  2\n 3\n4\n5\n   \n"), 5u);
  EXPECT_EQ(count_process_lines(""), 0u);
}

}  // namespace
}  // namespace pt
