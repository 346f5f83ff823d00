/*
 * Checks how a volume's space is split into coloured segments, first from given sizes and then
 * from real files in a temporary folder. home_breakdown_from works on the volume figures and seven
 * category sizes alone. collect_home_breakdown measures the folders itself and must end with the
 * same segment rules.
 */
#include "zorv_overview/home_breakdown.hpp"

#include <gtest/gtest.h>

#include "support/fake_system_info.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

// Keeps ids and sizes in their order, so one comparison also catches a missing, extra or misplaced
// segment.
std::vector<std::pair<std::string, std::uint64_t>> segments(const DiskUsage& usage) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  for (const auto& s : usage.breakdown) out.emplace_back(s.id, s.size);
  return out;
}

using Segments = std::vector<std::pair<std::string, std::uint64_t>>;

TEST(HomeBreakdown, OtherIsTheRestOrCategoriesAreScaled) {
  DiskUsage rest = home_breakdown_from(VolumeSpace{1000, 400}, {100, 50, 0, 0, 0, 0, 0});
  // Used space is 1000 - 400 = 600 and the categories explain 150 of it, so 450 goes to other.
  // Empty categories give no segment.
  EXPECT_EQ(segments(rest),
            (Segments{{"system", 100}, {"apps", 50}, {"other", 450}, {"free", 400}}));
  EXPECT_EQ(rest.total, 1000u);
  EXPECT_EQ(rest.used, 600u);
  EXPECT_EQ(rest.breakdown[0].label, "系统");
  EXPECT_EQ(rest.breakdown[0].color, "#6c7a89");
  EXPECT_EQ(rest.breakdown[2].label, "其他");
  EXPECT_EQ(rest.breakdown[2].color, "#aab2bd");
  EXPECT_EQ(rest.breakdown[3].label, "可用空间");

  DiskUsage scaled = home_breakdown_from(VolumeSpace{1000, 400}, {800, 400, 0, 0, 0, 0, 0});
  // The categories claim 1200 of only 600 used bytes, so each is halved and nothing is left for
  // other.
  EXPECT_EQ(segments(scaled), (Segments{{"system", 400}, {"apps", 200}, {"free", 400}}));

  DiskUsage exact = home_breakdown_from(VolumeSpace{1000, 0}, {0, 0, 0, 0, 0, 0, 1000});
  // Free is listed even at zero, unlike the categories and other.
  EXPECT_EQ(segments(exact), (Segments{{"cache", 1000}, {"free", 0}}));

  DiskUsage no_disk = home_breakdown_from(std::nullopt, {5, 0, 0, 0, 0, 0, 0});
  // With no volume figures the used space is zero, so the 5 measured bytes do not appear.
  EXPECT_EQ(segments(no_disk), (Segments{{"free", 0}}));
  EXPECT_EQ(no_disk.total, 0u);
}

TEST(HomeBreakdown, MeasuresHomeAndSystemFolders) {
  test::TempHome home;
  home.write("Documents/a", std::string(30, 'x'));
  home.write("Downloads/b", std::string(20, 'x'));
  home.write("Library/Caches/c", std::string(7, 'x'));
  home.write(".cargo/d", std::string(5, 'x'));
  std::string roots_dir = home.root() + "/system";
  SystemRoots roots(roots_dir);
  // Climbing out of the home folder puts these files under the system roots, which is why they
  // still count when no home is given.
  home.write("../system/Applications/App.app/bin", std::string(11, 'x'));
  home.write("../system/usr/lib/x", std::string(13, 'x'));

  test::FakeSystemInfo info;
  info.disk_list = {{"/dev/b", "ext4", "/data", 10, 1}, {"/dev/a", "ext4", "/", 1000, 400}};
  // The volume mounted at / is used although another disk is listed first. Documents and Downloads
  // share docs: 30 + 20 = 50.
  DiskUsage usage = collect_home_breakdown(info, roots, home.home());
  EXPECT_EQ(segments(usage), (Segments{{"system", 13},
                                       {"apps", 11},
                                       {"docs", 50},
                                       {"dev", 5},
                                       {"cache", 7},
                                       {"other", 600 - 86},
                                       {"free", 400}}));

  // Without a home folder only the fixed locations count.
  DiskUsage no_home = collect_home_breakdown(info, roots, std::nullopt);
  EXPECT_EQ(segments(no_home),
            (Segments{{"system", 13}, {"apps", 11}, {"other", 576}, {"free", 400}}));

  EXPECT_EQ(
      sum_existing_path_sizes({home.path("Documents/a"), std::nullopt, home.path("missing")}, 10),
      30u);
}

}  // namespace
}  // namespace pt
