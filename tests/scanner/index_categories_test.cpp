// The categories read from the shared index: large files and developer data.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scanner/apply_cleanup_rules.hpp"
#include "scanner/category_builders.hpp"
#include "scanner/dev_data.hpp"
#include "scanner/developer_folder_names.hpp"
#include "scanner/large_files.hpp"
#include "scanner/load_cleanup_rules.hpp"
#include "scanner/scan_fixture.hpp"

namespace pt {
namespace {

using test::find_item;
constexpr unsigned long long kMiB = 1ull << 20;

// Each helper walks the roots afresh, so a test can change ctx between two calls and see the
// effect on the same files.
class IndexCategories : public test::ScanFixture {
 protected:
  Category large_files() {
    ScanIndex index = build_scan_index(ctx);
    return build_large_files_category(index, ctx);
  }
  Category dev_data() {
    ScanIndex index = build_scan_index(ctx);
    return build_dev_data_category(index, ctx);
  }
};

TEST_F(IndexCategories, LargeFileSizeAndAgeLimits) {
  // The sizes and ages sit on either side of the limits. 500 MiB is listed and one byte less is
  // not. An age of 30 days and an hour is not yet stale while 31 days and an hour is, so stale
  // takes more than 30 full days.
  struct File {
    const char* name;
    unsigned long long size;
    double days;
  } files[] = {
      {"a600-20d", 600 * kMiB, 20.0},
      {"b300-20d", 300 * kMiB, 20.0},
      {"c600-30d", 600 * kMiB, 30.0 + 1.0 / 24},
      {"d600-31d", 601 * kMiB, 31.0 + 1.0 / 24},
      {"e500", 500 * kMiB, 2.0},
      {"f500-1", 500 * kMiB - 1, 2.0},
  };
  for (const auto& f : files) {
    home.sparse(std::string("Archive/") + f.name, f.size);
    home.age(std::string("Archive/") + f.name, f.days);
  }
  set_roots({"Archive"});

  struct Expect {
    const char* name;
    bool present, selected, stale;
  };
  // A file that should be missing is caught by the item count, since the lists name just the
  // expected ones. A failed ASSERT here leaves the lambda, not the whole test.
  auto check = [&](const Category& c, std::initializer_list<Expect> expected) {
    EXPECT_EQ(c.items.size(), expected.size());
    for (const auto& e : expected) {
      const CleanItem* item = find_item(c, std::string("~/Archive/") + e.name);
      ASSERT_EQ(item != nullptr, e.present) << e.name;
      if (!item) continue;
      EXPECT_EQ(item->selected, e.selected) << e.name;
      EXPECT_EQ(item->stale, e.stale) << e.name;
      EXPECT_EQ(item->kind, "large-file");
      EXPECT_EQ(item->safety, Safety::careful);
      EXPECT_EQ(item->reason, "可清理候选，清理前建议确认来源和用途。");
    }
  };
  Category normal = large_files();
  check(normal, {{"a600-20d", true, false, false},
                 {"c600-30d", true, false, false},
                 {"d600-31d", true, true, true},
                 {"e500", true, false, false}});
  EXPECT_EQ(normal.items[0].path, "~/Archive/d600-31d");  // largest first

  // Aggressive mode lowers both limits: the 300 MiB file now appears and 20 days are enough to be
  // selected, though 2 days are not. The stale flag keeps its own limit, so a600-20d is selected
  // without being stale.
  ctx.aggressive = true;
  Category aggressive = large_files();
  check(aggressive, {{"a600-20d", true, true, false},
                     {"b300-20d", true, true, false},
                     {"c600-30d", true, true, false},
                     {"d600-31d", true, true, true},
                     {"e500", true, false, false},
                     {"f500-1", true, false, false}});

  // Annotated by the rules: the 31-day file is taken by "large-user-file".
  ctx.aggressive = false;
  std::vector<Category> cats{large_files()};
  auto rules = load_cleanup_rules();
  ASSERT_TRUE(rules.has_value());
  apply_cleanup_rules(cats, *rules);
  const CleanItem* old = find_item(cats[0], "~/Archive/d600-31d");
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(old->rule_id, "large-user-file");
  // The builder had selected this file for its age; the matching rule takes that back.
  EXPECT_FALSE(old->selected);
  const CleanItem* young = find_item(cats[0], "~/Archive/a600-20d");
  ASSERT_NE(young, nullptr);
  // No rule takes the 20-day file, so it keeps the safety the builder gave it.
  EXPECT_FALSE(young->rule_id.has_value());
  EXPECT_EQ(young->safety, Safety::careful);
}

TEST_F(IndexCategories, LargeFileInDownloadsIsDeniedByTheRules) {
  home.sparse("Downloads/movie.mkv", 600 * kMiB);
  home.age("Downloads/movie.mkv", 40.2);
  set_roots({"Downloads"});
  std::vector<Category> cats{large_files()};
  ASSERT_EQ(cats[0].items.size(), 1u);
  // Selected at first, because 40 days is past the age limit. This makes the deselection below the
  // work of the rules.
  EXPECT_TRUE(cats[0].items[0].selected);
  EXPECT_EQ(cats[0].items[0].type, "视频");
  auto rules = load_cleanup_rules();
  ASSERT_TRUE(rules.has_value());
  apply_cleanup_rules(cats, *rules);
  const CleanItem& item = cats[0].items[0];
  EXPECT_EQ(item.safety, Safety::risky);
  EXPECT_FALSE(item.selected);
  EXPECT_EQ(item.user_risk, "highRisk");
  EXPECT_EQ(item.default_selected, false);
  EXPECT_EQ(item.requires_confirmation, true);
  // A denial is not a rule match: the item gets the denied reason and risky safety but no rule id.
  EXPECT_FALSE(item.rule_id.has_value());
  EXPECT_EQ(item.reason, kDeniedReason);
  // The category's own sum must follow the deselected item, or it would still count 600 MiB as
  // chosen.
  EXPECT_EQ(cats[0].selected_size, 0u);
}

// These files are all above the 500 MiB limit, so their location alone keeps them out: inside an
// app bundle, node_modules, a cache folder and application support.
TEST_F(IndexCategories, NeverLargeFilesInSystemCacheAndBuildFolders) {
  home.sparse("Archive/x.app/Contents/Frameworks/F.framework/big", 600 * kMiB);
  home.sparse("Archive/site/node_modules/big", 600 * kMiB);
  home.sparse("Library/Caches/big", 600 * kMiB);
  home.sparse("Library/Application Support/big-in/blob", 600 * kMiB);
  set_roots({"Archive", "Library"});
  EXPECT_TRUE(large_files().items.empty());
}

TEST_F(IndexCategories, HiddenRootsSkippedWholeAndLinksIgnored) {
  home.sparse(".cache/big", 600 * kMiB);
  home.sparse(".bun/install/cache/big", 600 * kMiB);
  // Archive is not among the roots, so this file could turn up only by following the link in
  // Other.
  home.sparse("Archive/real", 600 * kMiB);
  home.mkdir("Other");
  ::symlink(home.path("Archive/real").c_str(), home.path("Other/link").c_str());
  // The root .cache is itself a dot name and is skipped, while .bun/install/cache is scanned
  // although its path passes through a dot folder.
  set_roots({".cache", ".bun/install/cache", "Other"});
  Category c = large_files();
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].path, "~/.bun/install/cache/big");

  // Now .cache/big joins in. The count stays at two, so the link is still not followed.
  ctx.include_hidden = true;
  EXPECT_EQ(large_files().items.size(), 2u);
}

TEST_F(IndexCategories, KeepsTheEightyLargest) {
  // f40 gets 600 MiB and the others 601 + i, so f40 is the smallest of 81 and f80 the largest at
  // 681. The smallest sits mid-sequence, so cutting off the first or last file found would drop
  // the wrong one.
  for (int i = 0; i < 81; ++i)
    home.sparse("Archive/f" + std::to_string(i), (600 + (i == 40 ? 0 : 1 + i)) * kMiB);
  set_roots({"Archive"});
  Category c = large_files();
  ASSERT_EQ(c.items.size(), 80u);
  EXPECT_EQ(find_item(c, "~/Archive/f40"), nullptr);
  EXPECT_EQ(c.items[0].path, "~/Archive/f80");
}

// Even a walk that meets no file reports progress once, with a null path because there is none to
// name.
TEST_F(IndexCategories, NoFileExaminedGivesOneEvent) {
  home.mkdir("Empty/a/b");
  set_roots({"Empty"});
  Category c = large_files();
  EXPECT_TRUE(c.items.empty());
  auto events = events_of("large-files");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["progress"].get<double>(), 0.48);
  EXPECT_TRUE(events[0]["currentPath"].is_null());
}

// A developer folder inside another is counted in the outer one: 1000 + 2000 bytes give a single
// item of 3000. With the 10 bytes of DerivedData the category comes to 3010; the 300 in .venv are
// left out because hidden folders are off.
TEST_F(IndexCategories, NestedNodeModulesGiveOneItem) {
  home.write("Documents/p/node_modules/a", std::string(1000, 'a'));
  home.write("Documents/p/node_modules/node_modules/b", std::string(2000, 'b'));
  home.write("Documents/p/.venv/lib/x", std::string(300, 'v'));
  home.write("Documents/q/DerivedData/y", std::string(10, 'y'));
  home.mkdir("Documents/r/target");  // empty: size 0, no item
  set_roots({"Documents"});
  Category c = dev_data();
  ASSERT_EQ(c.items.size(), 2u);
  const CleanItem& nm = c.items[0];
  EXPECT_EQ(nm.path, "~/Documents/p/node_modules");
  EXPECT_EQ(nm.size, 3000u);
  EXPECT_EQ(nm.safety, Safety::careful);
  EXPECT_FALSE(nm.selected);
  EXPECT_EQ(nm.kind, "dev-data");
  EXPECT_EQ(nm.reason, "项目依赖目录，通常可以通过包管理器重新安装。");
  EXPECT_EQ(c.items[1].reason, "Xcode 派生数据，可以重新生成。");
  EXPECT_EQ(c.size, 3010u);

  ctx.include_hidden = true;
  Category hidden = dev_data();
  const CleanItem* venv = find_item(hidden, "~/Documents/p/.venv");
  ASSERT_NE(venv, nullptr);
  EXPECT_EQ(venv->reason, "Python 虚拟环境，通常可以按项目依赖重新创建。");
}

// The items are made side by side: each still carries its own folder's facts, and
// equal sizes keep the walk's order.
TEST_F(IndexCategories, DeveloperItemsEachDescribeTheirOwnFolder) {
  // Twelve folders take the six names twice and the three sizes four times. The file name f0 to
  // f11 is unique, so facts mixed up between items show in sample_children.
  const char* names[] = {"node_modules", "target", "Pods", "DerivedData", "venv", "__pycache__"};
  for (int i = 0; i < 12; ++i) {
    std::string folder = "Documents/p" + std::to_string(i) + "/" + names[i % 6];
    // Sizes 100, 200, 300 repeated: ties among them.
    home.write(folder + "/f" + std::to_string(i), std::string(100 * (1 + i % 3), 'x'));
  }
  set_roots({"Documents"});
  // Several threads give the items a chance to finish out of order, which the final order must not
  // reveal.
  ctx.walk_threads = 4;
  Category c = dev_data();
  ASSERT_EQ(c.items.size(), 12u);
  std::vector<int> order;
  for (const CleanItem& item : c.items) {
    // stoi stops at the slash after the digits, so ~/Documents/p11/__pycache__ gives 11.
    int i = std::stoi(item.path.substr(std::string("~/Documents/p").size()));
    order.push_back(i);
    EXPECT_EQ(item.name, names[i % 6]);
    EXPECT_EQ(item.size, 100u * (1 + i % 3));
    ASSERT_TRUE(item.meta);
    EXPECT_EQ(item.meta->child_count, 1u);
    EXPECT_EQ(item.meta->sample_children, std::vector<std::string>{"f" + std::to_string(i)});
  }
  // The walk's order of the folders, sorted by size with ties kept in it.
  std::vector<int> expected;
  // The index is built a second time, so the test also relies on the walk giving the same order
  // again. The 12 skips the length of "/Documents/p" and leaves the folder's number in front.
  for (const ScanIndexEntry& e : build_scan_index(ctx).entries)
    if (e.is_dir && e.size != 0)
      expected.push_back(std::stoi(e.path.substr(e.path.find("/Documents/p") + 12)));
  // The size is 100 * (1 + i % 3), so a larger remainder means a larger folder. The sort must be
  // stable, or ties would lose the walk's order.
  std::stable_sort(expected.begin(), expected.end(), [](int a, int b) { return a % 3 > b % 3; });
  EXPECT_EQ(order, expected);
}

// Unlike the large-file scan, which skips this root when hidden folders are off, developer data
// reports the whole folder as one item.
TEST_F(IndexCategories, CacheFolderOfTheHomeIsScannedEvenWhenHidden) {
  home.write(".cache/pip/wheel.whl", std::string(700, 'w'));
  set_roots({".cache"});
  Category c = dev_data();
  ASSERT_EQ(c.items.size(), 1u);
  EXPECT_EQ(c.items[0].path, "~/.cache");
  EXPECT_EQ(c.items[0].kind, "dev-data");
  EXPECT_FALSE(c.items[0].selected);  // the category is careful
  std::vector<Category> cats{c};
  auto rules = load_cleanup_rules();
  ASSERT_TRUE(rules.has_value());
  apply_cleanup_rules(cats, *rules);
  // No rule matches, so the item keeps its careful safety.
  EXPECT_FALSE(cats[0].items[0].rule_id.has_value());
  EXPECT_EQ(cats[0].items[0].safety, Safety::careful);
}

TEST(DevDirDescription, EveryDeveloperNameHasAReason) {
  for (const char* n : test::kDeveloperFolderNames)
    EXPECT_TRUE(dev_dir_description(n).has_value()) << n;
  // The lookup is case-sensitive: node_modules is known, this spelling is not.
  EXPECT_FALSE(dev_dir_description("Node_Modules").has_value());
  EXPECT_EQ(dev_dir_description(".gradle"), "构建工具缓存，清理前建议确认项目状态。");
}

}  // namespace
}  // namespace pt
