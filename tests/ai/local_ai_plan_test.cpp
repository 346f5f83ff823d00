// The rule-based recommendation and the item helpers shared with prompt and reply.
#include <gtest/gtest.h>

#include "ai/analysis/local_ai_plan.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kGiB = 1073741824ull;
constexpr std::uint64_t kMiB = 1048576ull;

// The id becomes "cat:/home/u/" plus the short name and the path "~/" plus the same name, so
// expectations on ids need the full prefixed form. Items start out removable, and a test that
// wants a fixed one must clear the flag itself.
CleanItem item(const std::string& id, std::uint64_t size, Safety safety, std::uint64_t days_ago = 1,
               bool selected = false) {
  CleanItem i;
  i.id = "cat:/home/u/" + id;
  i.name = id;
  i.path = "~/" + id;
  i.size = size;
  i.days_ago = days_ago;
  i.selected = selected;
  i.safety = safety;
  i.kind = "cache";
  i.removable = true;
  return i;
}

std::vector<Category> one_category(std::vector<CleanItem> items) {
  Category c{.id = "cat", .label = "Cat"};
  c.items = std::move(items);
  return {c};
}

TEST(LocalPlan, SizeTargetFromTheMessage) {
  // The units are binary: 1.5 TB is 1.5 * 1024^4 = 1649267441664 bytes. A lone M is not read as a
  // unit and the number then counts as GB, as does the bare "5.", while a dotted version gives 0,
  // which stands for no target. A number too large for 64 bits is held at the maximum and does not
  // wrap.
  const std::pair<const char*, std::uint64_t> cases[] = {
      {"清理 20GB", 20 * kGiB},
      {"释放 500MB", 500 * kMiB},
      {"1.5 TB", 1649267441664ull},
      {"释放500M", 500 * kGiB},
      {"free .5 gb", kGiB / 2},
      {"5. please", 5 * kGiB},
      {"version 2.0.1", 0},
      {"没有数字", 0},
      {"99999999999999999999 tb", 18446744073709551615ull},
  };
  for (const auto& [message, target] : cases)
    EXPECT_EQ(message_size_target(message), target) << message;
}

TEST(LocalPlan, DefaultReasons) {
  EXPECT_EQ(default_item_reason(item("a", 1, Safety::safe)), "低风险，可由系统或应用按需重建。");
  // The pair 31 and 30 fixes the boundary: the age text needs more than 30 days.
  EXPECT_EQ(default_item_reason(item("a", 1, Safety::careful, 31)),
            "已 31 天未修改，清理前建议确认用途。");
  EXPECT_EQ(default_item_reason(item("a", 1, Safety::careful, 30)),
            "可能有业务价值，清理前需要用户确认。");
  auto stale = item("a", 1, Safety::risky, 3);
  // The stale flag brings out the age text even at 3 days, far below the limit used for unflagged
  // items.
  stale.stale = true;
  EXPECT_EQ(default_item_reason(stale), "已 3 天未修改，清理前建议确认用途。");
}

TEST(LocalPlan, OrdersSafeFirstAndStopsAtTheTarget) {
  auto cats = one_category(
      {item("careful-big", 5 * kGiB, Safety::careful), item("risky", 9 * kGiB, Safety::risky),
       item("safe-small", kGiB, Safety::safe), item("safe-old", kGiB, Safety::safe, 90)});
  // The two safe items have equal size, so the 90-day-old one leads. Its 1 GiB is below the 1.5
  // GiB asked for, so the second is added, and the 2 GiB reached ends the choice before the
  // careful item is considered.
  auto plan = build_local_ai_plan("释放 1.5GB", cats, default_prefs());
  EXPECT_EQ(plan.recommended_item_ids,
            (std::vector<std::string>{"cat:/home/u/safe-old", "cat:/home/u/safe-small"}));
  // This is the sum of the chosen sizes, not the 1.5 GiB from the message.
  EXPECT_EQ(plan.target_freed_bytes, 2 * kGiB);
  EXPECT_FALSE(plan.requires_user_review);
  EXPECT_EQ(plan.summary, "按你的目标，我推荐先清理 2.0 GB，优先选择低风险和可重建数据。");
  EXPECT_EQ(plan.excluded_item_ids,
            (std::vector<std::string>{"cat:/home/u/careful-big", "cat:/home/u/risky"}));
  EXPECT_EQ(plan.reasoning.size(), 3u);

  // With no target there is no early stop, so the careful item joins the two safe ones, and its
  // presence is what raises the review flag and the warning.
  auto all = build_local_ai_plan("", cats, default_prefs());
  EXPECT_EQ(all.recommended_item_ids.size(), 3u);  // the risky one never
  EXPECT_TRUE(all.requires_user_review);
  EXPECT_EQ(all.risk_warnings,
            std::vector<std::string>{"careful-big 需要确认，删除前建议查看路径和来源。"});
  EXPECT_EQ(all.items[0].reason, "低风险，可由系统或应用按需重建。");
}

TEST(LocalPlan, LimitsWithAndWithoutATarget) {
  // There are 100 items of equal size, enough to run into each cap: 12 recommendations without a
  // target, 5 warnings, and 80 exclusions although 88 items are left over.
  std::vector<CleanItem> items;
  for (int i = 0; i < 30; ++i)
    items.push_back(item("c" + std::to_string(i), kMiB, Safety::careful));
  for (int i = 0; i < 70; ++i) items.push_back(item("r" + std::to_string(i), kMiB, Safety::risky));
  auto cats = one_category(items);
  auto untargeted = build_local_ai_plan("", cats, default_prefs());
  EXPECT_EQ(untargeted.recommended_item_ids.size(), 12u);
  EXPECT_EQ(untargeted.risk_warnings.size(), 5u);
  EXPECT_EQ(untargeted.excluded_item_ids.size(), 80u);
  // A target of 100 TB can't be met by 30 MiB of careful items, so they are all taken and the cap
  // of 12 does not apply. The detailed item list still stops at 20.
  auto targeted = build_local_ai_plan("100 tb", cats, default_prefs());
  EXPECT_EQ(targeted.recommended_item_ids.size(), 30u);
  EXPECT_EQ(targeted.items.size(), 20u);

  // A lone risky item leaves nothing to recommend: no review is asked for, the summary changes to
  // the text for an empty result, and the item is still listed as excluded.
  auto risky_only =
      build_local_ai_plan("", one_category({item("r", kGiB, Safety::risky)}), default_prefs());
  EXPECT_TRUE(risky_only.recommended_item_ids.empty());
  EXPECT_FALSE(risky_only.requires_user_review);
  EXPECT_EQ(risky_only.summary,
            "当前扫描结果里没有找到适合直接推荐清理的项目。建议重新扫描或放宽筛选条件。");
  EXPECT_EQ(risky_only.excluded_item_ids.size(), 1u);
}

TEST(LocalPlan, DeveloperWordsAndExclusionsNarrowTheChoice) {
  auto dev = item("DerivedData", kGiB, Safety::safe);
  dev.path = "~/Library/Developer/Xcode/DerivedData";
  auto node = item("npm", kGiB, Safety::safe);
  node.path = "~/.npm/node_modules";
  auto other = item("other", 2 * kGiB, Safety::safe);
  auto fixed = item("fixed", 2 * kGiB, Safety::safe);
  fixed.removable = false;
  auto cats = one_category({dev, node, other, fixed});
  // The word "node" narrows the choice to developer data in general, so DerivedData stays beside
  // the npm folder. The larger "other" is dropped in spite of its size, and "fixed" can't be
  // chosen because it is not removable.
  auto plan = build_local_ai_plan("帮我清理 node 缓存", cats, default_prefs());
  EXPECT_EQ(plan.recommended_item_ids, (std::vector<std::string>{dev.id, node.id}));

  Prefs prefs = default_prefs();
  // The exclusion is written in the same "~/" form as the item's path. It removes "other" from the
  // recommendation but must leave it visible in the excluded list.
  prefs.excludedPaths = {"~/other"};
  auto excluded = build_local_ai_plan("", cats, prefs);
  EXPECT_EQ(excluded.recommended_item_ids, (std::vector<std::string>{dev.id, node.id}));
  EXPECT_NE(
      std::find(excluded.excluded_item_ids.begin(), excluded.excluded_item_ids.end(), other.id),
      excluded.excluded_item_ids.end());
}

}  // namespace
}  // namespace pt
