/*
 * Checks how file sizes in a throwaway home and figures from a fake reader become the inputs for
 * optimization advice. The files have chosen lengths, so a total shows which folders were counted.
 * Tests change the fixture first and then build an environment from it, while the quick inputs
 * need the reader alone.
 */
#include "system_assessment/optimization_inputs.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "system_assessment/assessment_fixture.hpp"

namespace pt {
namespace {

std::vector<std::string> ids_of(const std::vector<SpaceClue>& clues) {
  std::vector<std::string> ids;
  for (const auto& c : clues) ids.push_back(c.id);
  return ids;
}

TEST(OptimizationInputs, CluesLargestFirstAndDeveloperCaches) {
  test::AssessmentFixture machine;
  auto& home = machine.home;
  home.write("Library/Logs/a.log", "12345");
  home.write("Library/Caches/Homebrew/b", "123456789");
  home.write("Library/Developer/Xcode/DerivedData/c", "123456789");
  home.write("Library/Developer/CoreSimulator/Devices/d", "1");
  home.write("Library/Developer/Xcode/Archives/e", "1234567");
  home.mkdir("Library/Caches/pip");  // exists but empty: no clue
  // The absolute Homebrew cache counts with a home folder.
  home.write("../system/opt/homebrew/var/homebrew/cache/f", "12");

  auto analysis = analyze_space_clues(home.home(), std::chrono::system_clock::now());
  // The order follows the sizes 9, 9, 7 and 5; the empty pip folder gives no entry.
  EXPECT_EQ(ids_of(analysis.entries),
            (std::vector<std::string>{"homebrew-cache", "xcode-derived-data", "xcode-archives",
                                      "system-logs"}));
  // 9 + 9 + 7 + 5 + 1 bytes. The one-byte simulator folder counts here and among the five
  // insights, although the list above leaves it out.
  EXPECT_EQ(analysis.totalBytes, 31u);
  EXPECT_EQ(analysis.insightCount, 5u);
  EXPECT_EQ(analysis.entries[3].path, "~/Library/Logs");
  EXPECT_EQ(analysis.entries[3].name, "系统日志");
  EXPECT_TRUE(analysis.entries[3].cleanable);

  AssessmentEnv with_home = machine.env();
  OptimizationInputs inputs = collect_optimization_inputs(with_home);
  EXPECT_EQ(inputs.hiddenSpaceBytes, 31u);
  // The Homebrew cache in the home, the Xcode derived data and the two bytes below the system
  // root. Those two bytes are not part of the 31 above.
  EXPECT_EQ(inputs.developerCacheBytes, 9u + 9u + 2u);
  EXPECT_DOUBLE_EQ(inputs.memoryUsedPercent, 40.0);
  EXPECT_EQ(inputs.uptimeSeconds, 86400u);
  EXPECT_FALSE(inputs.fullDiskAccessMissing);

  // Without a home folder nothing is summed, the absolute location included.
  machine.home_folder.reset();
  // The environment is built again after the reset, since env decides on the Trash path when it is
  // called.
  AssessmentEnv without_home = machine.env();
  inputs = collect_optimization_inputs(without_home);
  EXPECT_EQ(inputs.hiddenSpaceBytes, 0u);
  EXPECT_EQ(inputs.developerCacheBytes, 0u);
}

TEST(OptimizationInputs, OldDownloadsCountOnlyOldVisibleEntriesByTheirOwnSize) {
  test::TempHome home;
  home.write("Downloads/old.zip", std::string(2 * 1048576, 'x'));
  home.age("Downloads/old.zip", 91);
  home.write("Downloads/new.zip", "fresh");
  home.age("Downloads/new.zip", 10);
  home.write("Downloads/.hidden", "hidden but old");
  home.age("Downloads/.hidden", 91);
  auto now = std::chrono::system_clock::now();
  auto cutoff = now - std::chrono::hours(24 * 90);
  // Only old.zip remains: new.zip is younger than the 90-day cutoff, and .hidden is old enough but
  // starts with a dot. Counting it would add 14 bytes.
  EXPECT_EQ(sum_old_download_sizes(home.path("Downloads"), cutoff), 2u * 1048576);

  // A link counts with its own length, not with the folder it points to.
  std::string big = home.write("elsewhere/big", std::string(100000, 'x'));
  std::string target = home.path("elsewhere");
  ASSERT_EQ(::symlink(target.c_str(), home.path("Downloads/link").c_str()), 0);
  home.age("Downloads/link", 100);
  // A link's own length is the length of its target text, so target.size() is added and not the
  // 100000 bytes behind it.
  EXPECT_EQ(sum_old_download_sizes(home.path("Downloads"), cutoff), 2u * 1048576 + target.size());

  // An old folder counts with its contents.
  home.write("Downloads/folder/inner", "1234");
  // Aged after the write, because creating inner renews the folder's modification time and would
  // make it too young to count.
  home.age("Downloads/folder", 100);
  EXPECT_EQ(sum_old_download_sizes(home.path("Downloads"), cutoff),
            2u * 1048576 + target.size() + 4);
  // A missing folder sums to zero and is no error.
  EXPECT_EQ(sum_old_download_sizes(home.path("missing"), cutoff), 0u);
}

TEST(OptimizationInputs, FullDiskAccessOnlyMissingCounts) {
  test::AssessmentFixture machine;
  // An unknown verdict is treated like a granted one, so a failed check does not lead to advice
  // about access.
  for (auto [state, missing] : {std::pair{FullDiskAccessState::unknown, false},
                                std::pair{FullDiskAccessState::granted, false},
                                std::pair{FullDiskAccessState::missing, true}}) {
    machine.access = state;
    AssessmentEnv env = machine.env();
    EXPECT_EQ(collect_optimization_inputs(env).fullDiskAccessMissing, missing);
  }
}

TEST(OptimizationInputs, QuickInputsFromTheReaderAlone) {
  test::AssessmentFixture machine;
  machine.disk_used_per_mille(950);
  OptimizationInputs inputs = quick_optimization_inputs(machine.info);
  EXPECT_DOUBLE_EQ(inputs.diskUsedPercent, 95.0);
  EXPECT_DOUBLE_EQ(inputs.memoryUsedPercent, 40.0);
  EXPECT_EQ(inputs.uptimeSeconds, 86400u);
  machine.info.disk_list.clear();
  machine.info.memory_figures = {};
  inputs = quick_optimization_inputs(machine.info);
  // Nothing to divide by has to give 0. A division of zero by zero would give NaN, which equals
  // nothing and would fail here.
  EXPECT_EQ(inputs.diskUsedPercent, 0.0);
  EXPECT_EQ(inputs.memoryUsedPercent, 0.0);
}

}  // namespace
}  // namespace pt
