/*
 * Checks how disk usage is derived from a volume's total and free bytes, first with fixed numbers
 * and their exact JSON, then against the real root volume.
 */
#include "system_optimization/disk_usage.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

TEST(DiskUsageTest, UsedSaturatesAndBothSegmentsAreAlwaysThere) {
  struct Case {
    std::optional<VolumeSpace> volume;
    std::uint64_t total, used, free;
  } cases[] = {
      {std::nullopt, 0, 0, 0},
      {VolumeSpace{1000, 250}, 1000, 750, 250},
      {VolumeSpace{100, 300}, 100, 0, 300},  // free above total: total is not corrected
      {VolumeSpace{UINT64_MAX, 0}, UINT64_MAX, UINT64_MAX, 0},
  };
  for (const auto& c : cases) {
    // Used is total minus free, held at 0 when free is larger: 100 total with 300 free gives 0,
    // not a wrapped unsigned value.
    DiskUsage usage = disk_usage_from(c.volume);
    EXPECT_EQ(usage.total, c.total);
    EXPECT_EQ(usage.used, c.used);
    EXPECT_EQ(usage.free, c.free);
    EXPECT_EQ(usage.breakdown,
              (std::vector<StorageSegment>{{"other", "已使用", c.used, "#aab2bd"},
                                           {"free", "可用空间", c.free, "#d7dde5"}}));
  }
  EXPECT_EQ(
      to_compact(disk_usage_to_json(disk_usage_from(VolumeSpace{10, 4}))),
      R"({"total":10,"used":6,"free":4,"breakdown":[{"id":"other","label":"已使用","size":6,"color":"#aab2bd"},{"id":"free","label":"可用空间","size":4,"color":"#d7dde5"}]})");
}

TEST(DiskUsageTest, RootVolumeComesFromStatvfs) {
  auto root = read_root_volume_space();
  ASSERT_TRUE(root);
  EXPECT_GT(root->total, 0u);
  DiskUsage usage = read_disk_usage();
  // The volume is read twice and its free space may change in between, so only the totals are
  // compared across the two reads.
  EXPECT_EQ(usage.total, root->total);
  EXPECT_EQ(usage.used + usage.free, usage.total);
}

}  // namespace
}  // namespace pt
