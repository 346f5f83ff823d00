// After a clean the scan results forget what it removed: the item itself, anything
// of the same scan below a removed folder, never a neighbour sharing a name prefix.
#include "scanner/forget_removed_items.hpp"

#include <gtest/gtest.h>

#include "scanner/stored_scan_results.hpp"
#include "support/scan_result_fixture.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

// Flattens the categories in their order, so a comparison checks both which items are left and how
// they are arranged.
std::vector<std::string> item_paths(const ScanResult& result) {
  std::vector<std::string> out;
  for (const auto& c : result.categories)
    for (const auto& item : c.items) out.push_back(item.path);
  return out;
}

// Adds the two awkward neighbours to the sample: com.foobar, which shares a name prefix with
// com.foo, and a file inside com.foo that belongs to another category.
ScanResult nested_scan() {
  ScanResult r = test::sample_scan_result("scan-1");
  r.categories[0].items.push_back(
      test::sample_item("system-cache", "Library/Caches/com.foobar", 40, true));
  r.categories[1].items = {
      test::sample_item("large-files", "Library/Caches/com.foo/blob.bin", 900, true)};
  // The items were edited by hand, so the totals must be brought in line before a test compares
  // them.
  test::recompute_totals(r);
  return r;
}

TEST(DropRemovedItems, DropsTheItemsAtOrBelowARemovedPathAndRecomputesTotals) {
  test::TempHome home;
  struct Case {
    std::string removed;  // below the home folder
    std::vector<std::string> left;
    std::uint64_t total;
  };
  // Dropping only the blob leaves 1040, dropping com.foo as well leaves 40: com.foo accounts for
  // 1000, com.foobar for 40 and com.bar adds nothing. Removing Library empties the result.
  const std::vector<Case> cases = {
      // The folder and an item of another category inside it go; com.foobar stays.
      {"Library/Caches/com.foo", {"~/Library/Caches/com.bar", "~/Library/Caches/com.foobar"}, 40},
      {"Library/Caches/com.foo/blob.bin",
       {"~/Library/Caches/com.foo", "~/Library/Caches/com.bar", "~/Library/Caches/com.foobar"},
       1040},
      {"Library", {}, 0},
  };
  for (const auto& c : cases) {
    // Built anew for each case because the drop edits the result in place.
    ScanResult r = nested_scan();
    EXPECT_TRUE(drop_removed_items(r, {home.path(c.removed)})) << c.removed;
    EXPECT_EQ(item_paths(r), c.left) << c.removed;
    EXPECT_EQ(r.total_cleanable, c.total) << c.removed;
    for (const auto& category : r.categories) {
      EXPECT_FALSE(category.items.empty()) << "no emptied category is kept: " << category.id;
      EXPECT_EQ(category.count, category.items.size());
    }
  }
}

TEST(DropRemovedItems, LeavesAResultWithNothingRemovedAlone) {
  test::TempHome home;
  ScanResult r = nested_scan();
  const ScanResult before = r;
  // com.fo is a text prefix of com.foo but not a folder above it, so matching must stop at path
  // separators. False tells the caller that nothing changed.
  EXPECT_FALSE(drop_removed_items(r, {home.path("Library/Caches/com.fo"), home.path("Documents")}));
  EXPECT_EQ(scan_result_to_json(r), scan_result_to_json(before));
}

TEST(ForgetRemovedItems, UpdatesTheHeldResultAndTheThreeStoredFiles) {
  test::TempHome home;
  ScanResult scan = nested_scan();
  auto dir = app_data_dir();
  ASSERT_TRUE(dir);
  // The files and the store are filled from the same scan first, so that there is something to
  // rewrite in both.
  write_finished_scan_files(scan);
  ScanResultStore store;
  store_scan_result(store, scan);

  // The path is given in tilde form here, as items store it, while the drop tests pass absolute
  // paths.
  forget_removed_items(store, {"~/Library/Caches/com.foo"});

  auto held = find_scan_result(store, std::string("scan-1"));
  ASSERT_TRUE(held);
  EXPECT_EQ(item_paths(*held),
            (std::vector<std::string>{"~/Library/Caches/com.bar", "~/Library/Caches/com.foobar"}));
  auto last = load_last_scan();
  auto per_scan = load_stored_scan_result("scan-1");
  auto summary = load_last_scan_summary();
  ASSERT_TRUE(last && per_scan && summary);
  EXPECT_EQ(scan_result_to_json(*last), scan_result_to_json(*held));
  EXPECT_EQ(scan_result_to_json(*per_scan), scan_result_to_json(*held));
  EXPECT_EQ(summary->total_cleanable, 40u);
  // The large-files category lost its single item, the blob, and is gone from the summary as well;
  // the one left counts com.bar and com.foobar.
  ASSERT_EQ(summary->category_summaries.size(), 1u);
  EXPECT_EQ(summary->category_summaries[0].count, 2u);
}

}  // namespace
}  // namespace pt
