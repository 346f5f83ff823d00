/*
 * Checks the parsing of vm_stat and df text, and the rounding applied to the resulting figures.
 * Page counts are multiplied by the page size from the header to give bytes, while df blocks give
 * sizes and a percentage.
 */
#include "zorv_overview/system_fact_texts.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

// An empty argument leaves out the page size header. The first count ends in "\r\n" to cover that
// line ending.
std::string vm_stat(const char* page_size_header) {
  return std::string(page_size_header) +
         "Pages free:                               12345.\r\n"
         "Pages active:                            100000.\n"
         "Pages inactive:                           99999.\n"
         "Pages wired down:                          50000.\n"
         "Pages occupied by compressor:              25000.\n";
}

TEST(SystemFactTexts, VmStatPagesAndPageSize) {
  std::string intel = vm_stat("Mach Virtual Memory Statistics: (page size of 4096 bytes)\n");
  std::string arm = vm_stat("Mach Virtual Memory Statistics: (page size of 16384 bytes)\n");
  EXPECT_EQ(vm_stat_page_size(intel), 4096u);
  EXPECT_EQ(vm_stat_page_size(arm), 16384u);
  // Without a header, the page size falls back to 4096.
  EXPECT_EQ(vm_stat_page_size(vm_stat("")), 4096u);
  // Used memory is active + wired + compressor: 100000 + 50000 + 25000 = 175000 pages. Free and
  // inactive pages stay out.
  EXPECT_EQ(vm_stat_used_bytes(intel), 175000ull * 4096);
  EXPECT_EQ(vm_stat_used_bytes(arm), 175000ull * 16384);
  EXPECT_EQ(vm_stat_used_bytes(vm_stat("")), 175000ull * 4096);
  // 16 GiB installed: 0.67 GB in use with 4 KiB pages, 2.67 with 16 KiB pages.
  EXPECT_EQ(round_half_away(static_cast<double>(vm_stat_used_bytes(intel)) / (1ull << 30), 2),
            0.67);
  EXPECT_EQ(round_half_away(static_cast<double>(vm_stat_used_bytes(arm)) / (1ull << 30), 2), 2.67);

  // Dots between digits are skipped as grouping marks, as is the final one.
  EXPECT_EQ(vm_stat_pages("Pages active:    1.234.567.\n", "Pages active:"), 1234567u);
  EXPECT_EQ(vm_stat_pages(intel, "Pages free:"), 12345u);  // "\r\n" line end
  EXPECT_FALSE(vm_stat_pages(intel, "Pages purgeable:"));
  EXPECT_FALSE(vm_stat_pages("Pages active: -5.\n", "Pages active:"));
  // Absent counters add nothing, so this is 10 + 5 pages at the fallback size.
  EXPECT_EQ(vm_stat_used_bytes("Pages active: 10.\nPages wired down: 5.\n"), 15u * 4096);
}

TEST(SystemFactTexts, DfLastLine) {
  auto df = parse_df_last_line(
      "Filesystem   1024-blocks      Used Available Capacity iused ifree %iused  Mounted on\n"
      "/dev/disk3s5  1048576000 700000000 300000000    71%  1 2 0%   /System/Volumes/Data\n");
  ASSERT_TRUE(df);
  EXPECT_EQ(df->size_blocks, 1048576000u);
  EXPECT_EQ(df->used_blocks, 700000000u);
  // Blocks are 1 KiB, so dividing by 2^20 gives GiB: 1048576000 / 1048576 = 1000.
  EXPECT_EQ(round_half_away(static_cast<double>(df->size_blocks) / (1 << 20), 2), 1000.0);
  EXPECT_EQ(round_half_away(static_cast<double>(df->used_blocks) / (1 << 20), 2), 667.57);
  EXPECT_EQ(round_half_away(df->used_percent(), 1), 66.8);  // a fraction, not 66
  // Refused in turn: empty text, a size of zero (which would be the divisor of the percentage), a
  // missing column, a negative count and a word in place of a number.
  for (const char* bad : {"", "Filesystem 1024-blocks\n/dev/x 0 5 1\n", "/dev/x 100\n",
                          "/dev/x 100 -5 1\n", "/dev/x big 5 1\n"})
    EXPECT_FALSE(parse_df_last_line(bad)) << bad;
  // Both are exact ties in binary. Rounding to even would give 86 and -0.2; half away from zero
  // gives 87 and -0.3.
  EXPECT_EQ(round_half_away(86.5, 0), 87.0);
  EXPECT_EQ(round_half_away(-0.25, 1), -0.3);
}

}  // namespace
}  // namespace pt
