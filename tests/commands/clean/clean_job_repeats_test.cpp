// A folder the scan lists in two categories reaches the clean job as two items with
// one path. The first takes it away; the second is neither removed again nor a
// failure, and the freed bytes and the history's counts hold the folder once.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/clean/clean_job_fixture.hpp"
#include "lib/clean_history_store.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

struct RepeatCase {
  const char* name;
  std::vector<std::string> paths;  // "<H>" stands for the home folder
  CleanMode mode = CleanMode::trash;
  bool dry_run = false;
  std::size_t item_count;  // the history's count: one per path taken away
};

TEST(CleanJobRepeats, AnItemAlreadyTakenAwayByAnEarlierOneIsNeitherRemovedAgainNorAFailure) {
  const std::vector<RepeatCase> table = {
      {"the same path twice",
       {"~/Library/Caches/com.notely.mac", "~/Library/Caches/com.notely.mac"},
       CleanMode::trash,
       false,
       1},
      {"written two ways",
       {"~/Library/Caches/com.notely.mac", "<H>/Library/Caches/com.notely.mac/"},
       CleanMode::trash,
       false,
       1},
      {"deleted permanently",
       {"~/Library/Caches/com.notely.mac", "~/Library/Caches/com.notely.mac"},
       CleanMode::permanent_delete,
       false,
       1},
      {"a file inside the folder removed before it",
       {"~/Library/Caches/com.notely.mac", "~/Library/Caches/com.notely.mac/blob.bin"},
       CleanMode::trash,
       false,
       1},
      {"a dry run",
       {"~/Library/Caches/com.notely.mac", "~/Library/Caches/com.notely.mac"},
       CleanMode::trash,
       true,
       1},
      {"a neighbour whose name begins the same",
       {"~/Library/Caches/com.notely.mac", "~/Library/Caches/com.notely.mac.helper"},
       CleanMode::trash,
       false,
       2},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    test::CleanJobFixture f;
    f.home.write("Library/Caches/com.notely.mac/blob.bin", std::string(3000, 'b'));
    f.home.write("Library/Caches/com.notely.mac/index", std::string(500, 'i'));
    f.home.write("Library/Caches/com.notely.mac.helper/x", std::string(200, 'x'));
    std::vector<CleanItem> items;
    for (std::string path : row.paths) {
      if (path.rfind("<H>", 0) == 0) path = f.home.home() + path.substr(3);
      items.push_back(f.item(path, 3500));
    }
    items[1].id = "other-category:" + items[1].id;
    run_clean_job(f.ctx, f.job(items, row.mode, row.dry_run));

    const std::uint64_t folder = 3500, freed = row.item_count == 1 ? folder : folder + 200;
    auto events = f.progress();
    ASSERT_EQ(events.size(), items.size() + 1);  // still one event per item
    EXPECT_EQ(events[1]["failedCount"], 0);
    EXPECT_EQ(events.back()["phase"], "完成");
    EXPECT_EQ(events.back()["failedCount"], 0);
    EXPECT_EQ(events.back()["lastFailureReason"], nullptr);
    EXPECT_EQ(events.back()["cleanedBytes"], freed);
    EXPECT_EQ(fs::exists(f.home.path("Library/Caches/com.notely.mac")), row.dry_run);
    if (row.mode == CleanMode::trash && !row.dry_run) {
      EXPECT_EQ(f.trash->moved().size(), row.item_count);
    }
    if (row.dry_run) continue;  // a dry run writes no history

    auto history = load_clean_history();
    ASSERT_TRUE(history);
    ASSERT_EQ(history->size(), 1u);
    const auto& entry = history->front();
    EXPECT_EQ(entry.freed_bytes, freed);
    EXPECT_EQ(entry.failed_count, 0u);
    EXPECT_TRUE(entry.failures.empty());
    EXPECT_EQ(entry.item_count, row.item_count);
    EXPECT_EQ(entry.succeeded_count, row.item_count);
    ASSERT_EQ(entry.items.size(), row.item_count);
    EXPECT_EQ(entry.items[0].item_id, items[0].id);
  }
}

// A repeat is judged by what the job took away, not by what it tried: when the first
// copy is refused, the second is checked on its own.
TEST(CleanJobRepeats, ACopyWhoseFirstListingFailedIsCheckedOnItsOwn) {
  test::CleanJobFixture f;
  f.home.write("Library/Caches/com.notely.mac/blob.bin", "bb");
  std::vector<CleanItem> items = {f.item("~/Library/Caches/com.notely.mac", 2),
                                  f.item("~/Library/Caches/com.notely.mac", 2)};
  items[0].kind = "large-file";  // refused: a folder where a file was scanned
  items[1].id = "other-category:" + items[1].id;
  run_clean_job(f.ctx, f.job(items));
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ(history->front().item_count, 2u);
  EXPECT_EQ(history->front().failed_count, 1u);
  EXPECT_EQ(history->front().succeeded_count, 1u);
  EXPECT_EQ(history->front().freed_bytes, 2u);
  EXPECT_FALSE(fs::exists(f.home.path("Library/Caches/com.notely.mac")));
}

}  // namespace
}  // namespace pt
