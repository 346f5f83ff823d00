// Places the clean job must leave alone whatever the scan listed: the Trash's own
// folders (in Trash mode), the program's own data folder, and an excluded folder that
// a swap during the checks puts where a checked item was.
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/clean/clean_job_fixture.hpp"
#include "commands/clean/run_clean_job.hpp"
#include "lib/clean_history_store.hpp"
#include "removal/trash_checked.hpp"
#include "support/tree_snapshot.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> failure_reasons() {
  std::vector<std::string> out;
  auto history = load_clean_history();
  EXPECT_TRUE(history);
  if (!history) return out;
  for (const auto& entry : *history)
    for (const auto& failure : entry.failures) out.push_back(failure.path + ": " + failure.reason);
  return out;
}

// A large file the user already trashed is listed by the scan like any other. Moving
// it "to the Trash" again would give it a new record pointing into the Trash and leave
// its real origin behind; the Trash folders themselves cannot move into themselves.
TEST(CleanJobProtectedPlaces, NothingInTheTrashIsMovedToTheTrashAgain) {
  test::CleanJobFixture f;
  auto trash = std::make_shared<test::MovingTrash>(f.home.path(".local/share/Trash/files"));
  f.ctx.trash = trash;
  f.home.write(".local/share/Trash/files/movie.mp4", "movie");
  f.home.write(".local/share/Trash/info/movie.mp4.trashinfo", "[Trash Info]");
  fs::create_symlink(f.home.path(".local/share/Trash"), f.home.path("trash-alias"));
  auto before = test::tree_snapshot(f.home.path(".local"));
  std::vector<CleanItem> items = {
      f.item("~/.local/share/Trash/files/movie.mp4", 5),
      f.item("~/.local/share/Trash/info/movie.mp4.trashinfo", 12),
      f.item("~/trash-alias/files/movie.mp4", 5),
      f.item("~/.local/share/Trash/files", 5),
      f.item("~/.local/share/Trash", 17),
      f.item("~/.local/share", 17),
  };
  run_clean_job(f.ctx, f.job(items));
  EXPECT_TRUE(trash->moved().empty());
  EXPECT_EQ(test::tree_snapshot(f.home.path(".local")), before);
  auto reasons = failure_reasons();
  ASSERT_EQ(reasons.size(), items.size());
  for (std::size_t i = 0; i < items.size(); ++i)
    EXPECT_EQ(reasons[i], items[i].path + ": " + kTrashHoldsItText);
}

// The preferences, the history and the logs live there; no scan item may take them.
TEST(CleanJobProtectedPlaces, TheProgramsOwnDataFolderIsNeverCleaned) {
  for (CleanMode mode : {CleanMode::trash, CleanMode::permanent_delete}) {
    test::CleanJobFixture f;
    const std::string own = "Library/Application Support/com.varlo.pellacor";
    f.home.write(own + "/prefs.json", "{}");
    f.home.write(own + "/scan-results/big.json", "[]");
    fs::create_symlink(f.home.path(own), f.home.path("own-alias"));
    auto before = test::tree_snapshot(f.home.path("Library/Application Support"));
    std::vector<CleanItem> items = {
        f.item("~/" + own + "/scan-results/big.json", 2),
        f.item("~/" + own + "/scan-results", 2),
        f.item("~/own-alias/prefs.json", 2),
        f.item("~/" + own, 4),
        f.item("~/Library/Application Support", 4),
        f.item("~/Library", 4),
    };
    run_clean_job(f.ctx, f.job(items, mode));
    EXPECT_TRUE(f.trash->moved().empty());
    auto after = test::tree_snapshot(f.home.path("Library/Application Support"));
    // The job's own history entry and log lines are written there.
    for (const char* written : {"/clean-history.json", "/logs"})
      std::erase_if(after,
                    [&](const auto& kv) { return kv.first.find(written) != std::string::npos; });
    EXPECT_EQ(after, before);
    auto reasons = failure_reasons();
    ASSERT_EQ(reasons.size(), items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
      EXPECT_EQ(reasons[i], items[i].path + ": 路径已被排除规则保护");
  }
}

// The exclusions are tested on the item's path as it is then; if a folder on the way
// becomes a link to an excluded folder before the canonical path is taken, the object
// pinned for removal is the excluded one and must be refused.
TEST(CleanJobProtectedPlaces, AnExcludedFolderSwappedInDuringTheChecksIsRefused) {
  for (CleanMode mode : {CleanMode::trash, CleanMode::permanent_delete}) {
    test::CleanJobFixture f;
    f.home.write("c/item/x", "x");
    f.home.write("precious/item/x", "precious");
    auto before = test::tree_snapshot(f.home.path("precious"));
    RemovalHooks hooks;
    hooks.within_checks = [&] {
      fs::rename(f.home.path("c"), f.home.path("c-was"));
      fs::create_symlink(f.home.path("precious"), f.home.path("c"));
    };
    CleanJob job = f.job({f.item("~/c/item", 1)}, mode);
    job.prefs.excludedPaths = {"~/precious"};
    run_clean_job(f.ctx, job, hooks);
    EXPECT_TRUE(f.trash->moved().empty());
    EXPECT_EQ(test::tree_snapshot(f.home.path("precious")), before);
    auto reasons = failure_reasons();
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_EQ(reasons[0], "~/c/item: 路径已被排除规则保护");
  }
}

}  // namespace
}  // namespace pt
