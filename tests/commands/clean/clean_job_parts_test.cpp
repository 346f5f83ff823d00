/*
 * Checks the small pure pieces a clean job is built from, without a home folder or a running job:
 * the size an item may have grown to since the scan, the tally of rules for the history, and the
 * JSON text of a progress event. Expected values are exact, so rounding, ordering and key order
 * are all pinned.
 */
#include <gtest/gtest.h>

#include "clean_plan/deep_clean_plan.hpp"
#include "commands/clean/check_clean_item.hpp"
#include "commands/clean/clean_progress.hpp"
#include "lib/clean_rule_refs.hpp"

namespace pt {
namespace {

TEST(CleanSizeLimit, AllowsHalfAgainPlusOneMebibyteAndSaturates) {
  // 2000000 * 3 / 2 = 3000000, plus 1048576 gives 4048576. For size 1 the half is rounded down,
  // leaving 1 + 1048576.
  EXPECT_EQ(removal_size_limit(2000000), 4048576u);
  EXPECT_EQ(removal_size_limit(1), 1048577u);
  EXPECT_EQ(removal_size_limit(UINT64_MAX), 9223372036855824383ull);
  // This is the smallest size whose triple no longer fits in 64 bits. The product stops at
  // UINT64_MAX before it is halved, so the limit equals that of the largest size instead of
  // wrapping to a tiny one.
  EXPECT_EQ(removal_size_limit(UINT64_MAX / 3 + 1), 9223372036855824383ull);
}

TEST(CleanRuleRefs, CountsPairsThenOrdersByCountAndId) {
  auto item = [](std::optional<std::string> id, std::optional<std::string> version) {
    CleanItem it;
    it.rule_id = std::move(id);
    it.rule_version = std::move(version);
    return it;
  };
  // The pair b counts 2 and a counts 1, so the higher count goes first despite the ids. A blank
  // version, a missing id or a missing version leaves the item out.
  auto refs = clean_rule_refs(
      std::vector<CleanItem>{item("b", "1.0.0"), item("b", "1.0.0"), item("a", "1.0.0"),
                             item("c", " "), item(std::nullopt, "1.0.0"), item("d", std::nullopt)});
  EXPECT_EQ(refs, (std::vector<CleanHistoryRuleRef>{{"b", "1.0.0", 2}, {"a", "1.0.0", 1}}));
  // With equal counts the id decides, so a precedes b although it came second.
  EXPECT_EQ(clean_rule_refs(std::vector<CleanItem>{item("b", "1.0.0"), item("a", "1.0.0")}),
            (std::vector<CleanHistoryRuleRef>{{"a", "1.0.0", 1}, {"b", "1.0.0", 1}}));
  // Stored texts are kept as they are: a padded version is its own pair.
  EXPECT_EQ(clean_rule_refs(std::vector<CleanItem>{item("a", "1.0.0 "), item("a", "1.0.0")}).size(),
            2u);
}

// The one-click execution tallies the same way: blank texts skipped, sorted.
TEST(CleanRuleRefs, OneClickItemsTallyTheSameWay) {
  auto item = [](std::string id, std::string version) {
    DeepCleanItem it;
    it.rule_id = std::move(id);
    it.rule_version = std::move(version);
    return it;
  };
  // These fields are plain strings, so blank or empty text is the only way for one to be absent.
  EXPECT_EQ(clean_rule_refs(std::vector<DeepCleanItem>{
                item("z", "1"), item("a", "1"), item("a", "1"), item(" ", "1"), item("b", "")}),
            (std::vector<CleanHistoryRuleRef>{{"a", "1", 2}, {"z", "1", 1}}));
}

TEST(CleanProgressEvent, WritesItsKeysInOrder) {
  // One third is kept as a float and printed with the shortest digits that restore it; widened to
  // double it would print a longer tail.
  CleanProgressEvent e{"j",  1.0f / 3.0f, "移动到废纸篓", "~/Library/Caches/x",
                       1024, 1,           "路径已不存在"};
  EXPECT_EQ(
      to_compact(clean_progress_to_json(e)),
      R"({"jobId":"j","progress":0.33333334,"phase":"移动到废纸篓","currentPath":"~/Library/Caches/x","cleanedBytes":1024,"failedCount":1,"lastFailureReason":"路径已不存在"})");
}

}  // namespace
}  // namespace pt
