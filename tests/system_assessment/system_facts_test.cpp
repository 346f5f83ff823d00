/*
 * Checks how memory, disk, uptime and CPU facts are read from the text of system programs, and
 * what replaces a reading that cannot be used. Each test scripts replies on a fake machine and
 * then collects the facts again, so a changed reply shows in the next call. Where a program's
 * answer is unusable, the figure comes from the system reader or from the inputs handed in. The
 * values are chosen so that the place and the moment of rounding show in the result.
 */
#include "system_assessment/system_facts.hpp"

#include <gtest/gtest.h>

#include "system_assessment/assessment_fixture.hpp"

namespace pt {
namespace {

using test::exits;

constexpr const char* kVmStatHeader4k =
    "Mach Virtual Memory Statistics: (page size of 4096 bytes)\n";
// Active, wired and compressed pages add up to 175000 and are what counts as used; the free pages
// are listed but not added. The numbers end in a full stop, as vm_stat prints them, so the parser
// has to cope with it.
constexpr const char* kVmStatPages =
    "Pages free:                               5000.\n"
    "Pages active:                           100000.\n"
    "Pages wired down:                        50000.\n"
    "Pages occupied by compressor:            25000.\n";

struct FactsTest : ::testing::Test {
  test::AssessmentFixture machine;
  // These are the fallback figures. They differ from what the scripted programs report, so a
  // result of 33.0 percent or 2 days reveals that a fallback was taken.
  OptimizationInputs inputs{12.5, 33.0, 172800, 7, 9, true};

  // The environment is built anew on each call, so tests may change replies, variables or reader
  // figures between calls.
  SystemHealthFacts facts() {
    AssessmentEnv env = machine.env();
    return collect_system_facts(inputs, env);
  }
};

TEST_F(FactsTest, MemoryFromSysctlAndVmStatWithTheHeadersPageSize) {
  machine.runner.on("sysctl", {"-n", "hw.memsize"}, exits(0, "17179869184\n"));
  machine.runner.on("vm_stat", {}, exits(0, std::string(kVmStatHeader4k) + kVmStatPages));
  auto f = facts();
  // 175000 pages of 4096 bytes are 716800000 bytes, or 0.6676 GiB, rounded to 0.67. The percentage
  // is taken from the rounded figure: 0.67 / 16 is 4.1875 percent, where the exact bytes would
  // give about 4.17.
  EXPECT_DOUBLE_EQ(f.memoryUsedGb, 0.67);
  EXPECT_DOUBLE_EQ(f.memoryTotalGb, 16.0);
  EXPECT_DOUBLE_EQ(f.memoryUsedPercent, 4.1875);

  // 16 KiB pages count four times as much memory.
  machine.runner.on(
      "vm_stat", {},
      exits(0, std::string("Mach Virtual Memory Statistics: (page size of 16384 bytes)\n") +
                   kVmStatPages));
  f = facts();
  EXPECT_DOUBLE_EQ(f.memoryUsedGb, 2.67);
  EXPECT_DOUBLE_EQ(f.memoryUsedPercent, 16.6875);
}

TEST_F(FactsTest, MemoryFallsBackToTheReaderWithOneDecimal) {
  machine.info.memory_figures = {17179869184, 5905580032, 0, 0, 0};  // 16 GiB, 5.5 GiB
  // An empty answer for the memory size makes the whole memory reading fall back. vm_stat has a
  // good reply ready but is never started, as the check on its lines shows, so the two sources are
  // not mixed.
  machine.runner.on("sysctl", {"-n", "hw.memsize"}, exits(0, ""));
  machine.runner.on("vm_stat", {}, exits(0, std::string(kVmStatHeader4k) + kVmStatPages));
  auto f = facts();
  EXPECT_DOUBLE_EQ(f.memoryUsedGb, 5.5);
  EXPECT_DOUBLE_EQ(f.memoryTotalGb, 16.0);
  EXPECT_DOUBLE_EQ(f.memoryUsedPercent, 100.0 * 5.5 / 16.0);
  EXPECT_TRUE(machine.runner.lines_of("vm_stat").empty());

  machine.info.memory_figures = {};
  EXPECT_DOUBLE_EQ(facts().memoryUsedPercent, 33.0);  // no total: the inputs' figure
}

TEST_F(FactsTest, DiskFromDfElseFromTheReader) {
  std::string home = machine.home.home();
  machine.runner.on(
      "df", {"-k", home},
      exits(0,
            "Filesystem 1024-blocks Used Available Capacity Mounted on\n"
            "/dev/disk3s5 1048576000 700000000 348576000 67% /System/Volumes/Data\n"));
  // Sizes are in KiB: 1048576000 / 1048576 is 1000 GiB and 700000000 gives 667.57. The percentage
  // is worked out as 66.757 and rounded to 66.8; the 67% column printed by df is not used.
  auto f = facts();
  EXPECT_DOUBLE_EQ(f.diskTotalGb, 1000.0);
  EXPECT_DOUBLE_EQ(f.diskUsedGb, 667.57);
  EXPECT_DOUBLE_EQ(f.diskUsedPercent, 66.8);

  // A size of 0: the reader's "/" volume, 3 GiB of 4 GiB used, unrounded percent.
  machine.info.disk_list = {MountedDisk{"/dev/sda1", "ext4", "/", 4ull << 30, 1ull << 30}};
  machine.runner.on("df", {"-k", home}, exits(0, "/dev/disk3s5 0 0 0 0% /\n"));
  f = facts();
  EXPECT_DOUBLE_EQ(f.diskTotalGb, 4.0);
  EXPECT_DOUBLE_EQ(f.diskUsedGb, 3.0);
  EXPECT_DOUBLE_EQ(f.diskUsedPercent, 75.0);

  // No usable HOME: df is asked about "/".
  for (const char* value : {"", "relative/home"}) {
    machine.variables["HOME"] = value;
    // Earlier calls are dropped so that the list holds just the df call of this round.
    machine.runner.runs.clear();
    facts();
    EXPECT_EQ(machine.runner.lines_of("df"), std::vector<std::string>{"df -k /"}) << value;
  }
}

TEST_F(FactsTest, UptimeFromTheBootTimeElseFromTheInputs) {
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(1767348000));
  machine.clock.start_wall_clock_at(now);
  machine.runner.on("sysctl", {"-n", "kern.boottime"},
                    exits(0, "{ sec = 1767218400, usec = 5 } Wed Dec 31 22:00:00 2025\n"));
  // 1767348000 - 1767218400 is 129600 seconds, which is 1.5 days.
  EXPECT_DOUBLE_EQ(facts().uptimeDays, 1.5);
  machine.runner.on("sysctl", {"-n", "kern.boottime"}, exits(0, "{ sec = 1767348100, usec = 5 }"));
  // The boot time lies 100 seconds ahead of the clock. The result is held at 0 instead of going
  // negative or wrapping round.
  EXPECT_DOUBLE_EQ(facts().uptimeDays, 0.0);  // boot time in the future
  machine.runner.on("sysctl", {"-n", "kern.boottime"}, exits(0, "{ sec = 1767218400 }"));
  EXPECT_DOUBLE_EQ(facts().uptimeDays, 2.0);  // no comma: inputs' 172800 s, unrounded

  EXPECT_EQ(boot_seconds_before_comma("{ sec = 1700000000, usec = 1 } Tue Nov 14"), 1700000000u);
  EXPECT_FALSE(boot_seconds_before_comma("{ usec = 1 }"));
  // Text that does not begin with a digit gives no value, which sends the caller to the fallback.
  EXPECT_FALSE(boot_seconds_before_comma("{ sec = x1, usec = 1 }"));

  auto f = facts();
  EXPECT_TRUE(f.fullDiskAccessMissing);
  EXPECT_EQ(f.hiddenSpaceBytes, 7u);
  EXPECT_EQ(f.developerCacheBytes, 9u);
  // JSON has no way to write a number that is not one, so the first field becomes null. The fields
  // not given here take their zero or false defaults.
  EXPECT_EQ(
      to_compact(system_health_facts_to_json(SystemHealthFacts{std::nan(""), 1.0})),
      R"({"memoryUsedGb":null,"memoryTotalGb":1.0,"memoryUsedPercent":0.0,"diskUsedGb":0.0,"diskTotalGb":0.0,"diskUsedPercent":0.0,"uptimeDays":0.0,"fullDiskAccessMissing":false,"hiddenSpaceBytes":0,"developerCacheBytes":0})");
}

TEST(CpuDiagnostics, GroupsAtOrAboveTwentyFivePercentInTableOrder) {
  // The two mds_stores lines are below the limit at 13.0 each but are added up to 26.0 for their
  // group. Finder at 0.5 gives no entry.
  auto d =
      cpu_diagnostics_from("30.0 WindowServer\n0.5 Finder\n13.0 mds_stores\n13.0 mds_stores\n");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(
      to_compact(performance_diagnostic_to_json(d[0])),
      R"({"id":"windowserver","title":"WindowServer","status":"warning","evidence":["WindowServer 持续 CPU 约 30.0%"],"metrics":{"cpuPercent":30.0}})");
  EXPECT_EQ(d[1].id, "spotlight");
  EXPECT_EQ(d[1].evidence[0], "Spotlight indexing 持续 CPU 约 26.0%");

  // The limit includes 25.0 itself.
  EXPECT_EQ(cpu_diagnostics_from("25.0 syspolicyd\n")[0].id, "syspolicyd");
  // 24.9 is too low and "abc" is not a number, so no group qualifies and the single healthy entry
  // is returned. The list is thus not empty even when nothing is wrong.
  EXPECT_EQ(cpu_diagnostics_from("24.9 syspolicyd\nabc syspolicyd\n")[0].id, "high_cpu_bottleneck");

  test::AssessmentFixture machine;
  AssessmentEnv env = machine.env();
  auto healthy = collect_cpu_diagnostics(env);  // ps cannot start
  ASSERT_EQ(healthy.size(), 1u);
  EXPECT_EQ(
      to_compact(performance_diagnostic_to_json(healthy[0])),
      R"({"id":"high_cpu_bottleneck","title":"Performance Diagnosis","status":"healthy","evidence":["No obvious sustained high-CPU bottleneck detected"],"metrics":{}})");
  // The equals signs after the column names suppress the header, so each output line is data.
  EXPECT_EQ(machine.runner.lines_of("ps"), std::vector<std::string>{"ps -Aceo pcpu=,command="});
}

}  // namespace
}  // namespace pt
