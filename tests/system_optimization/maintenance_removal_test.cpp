/*
 * Checks what maintenance removals may delete, on real files and links in a temporary tree. The
 * first tests call remove_paths directly and look at its count and failure; the last runs whole
 * actions through run_maintenance and expects a refused path to turn the task into failed. Folders
 * beside the fixture home stand for data that must survive, and their state is compared before and
 * after.
 */
#include "system_optimization/maintenance_removal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "lib/prefs_store.hpp"
#include "support/tree_snapshot.hpp"
#include "support/unprivileged.hpp"
#include "support/victim_ledger.hpp"
#include "system_optimization/maintenance_fixture.hpp"
#include "system_optimization/run_maintenance.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::MaintenanceFixture;

TEST(MaintenanceRemoval, LinksGoAsLinksAndNothingOutsideTheNamedPathsIsTouched) {
  MaintenanceFixture f;
  std::string outside = path_join(f.home.root(), "outside");
  std::string outside_file = path_join(outside, "keep.txt");
  f.home.write("../outside/keep.txt", "precious");
  f.home.write("../outside/sub/deep.txt", "precious too");
  auto before = test::tree_snapshot(outside);

  // A link at the top level to a folder outside.
  std::string top_link = f.home.path("Caches/linked");
  f.home.mkdir("Caches");
  ASSERT_EQ(::symlink(outside.c_str(), top_link.c_str()), 0);
  // A folder holding links to a file and a folder outside.
  std::string tree = f.home.mkdir("Caches/tree");
  f.home.write("Caches/tree/own.txt", "x");
  ASSERT_EQ(::symlink(outside_file.c_str(), f.home.path("Caches/tree/file-link").c_str()), 0);
  ASSERT_EQ(::symlink(outside.c_str(), f.home.path("Caches/tree/dir-link").c_str()), 0);
  std::string file = f.home.write("Caches/plain.db", "y");

  // Three of the four paths are removed: the link, the folder and the file. The missing one adds
  // neither to the count nor to the failure. Links inside the folder are unlinked without being
  // followed, or the outside snapshot would change.
  auto removed = remove_paths(f.env(), {top_link, f.home.path("Caches/missing"), tree, file});
  EXPECT_EQ(removed.count, 3u);
  EXPECT_EQ(removed.failure, std::nullopt);
  struct stat st {};
  // lstat looks at the link itself; stat would follow it to the outside folder, which still
  // exists.
  EXPECT_NE(::lstat(top_link.c_str(), &st), 0);
  EXPECT_NE(::lstat(tree.c_str(), &st), 0);
  EXPECT_NE(::lstat(file.c_str(), &st), 0);
  EXPECT_EQ(test::tree_snapshot(outside), before);

  auto none = remove_paths(f.env(), {f.home.path("nothing"), "relative/path", ""});
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(none.failure, std::nullopt);
}

TEST(MaintenanceRemoval, ARemovalTheSystemRefusesCountsNothingAndIsTheFailure) {
  MaintenanceFixture f;
  std::string locked = f.home.mkdir("locked");
  std::string inner = f.home.write("locked/inner.db", "x");
  // Deleting a file needs write permission on its folder, not on the file. The folders above are
  // opened so that the unprivileged code can reach the file, and 0555 on its own folder is then
  // the one obstacle; 0666 on the file does not help. Root would get past the mode bits, hence the
  // unprivileged run.
  test::open_up_to_root(f.home.root());
  ::chmod(f.home.home().c_str(), 0777);
  ::chmod(locked.c_str(), 0555);
  ::chmod(inner.c_str(), 0666);
  auto answer = test::run_unprivileged([&] {
    auto removed = remove_paths(f.env(), {inner});
    return std::to_string(removed.count) + (removed.failure ? " " + *removed.failure : "");
  });
  EXPECT_EQ(answer, "0 Permission denied (os error 13)");
  EXPECT_TRUE(path_exists(inner));
}

// The actions' removals go through the pipeline: a folder the action walks that leads
// outside the home, a path the user excluded, and the program's own data are refused,
// and the action fails with the pipeline's text. What the checks pass still goes.
TEST(MaintenanceRemoval, AnActionWhoseRemovalIsRefusedFailsWithThePipelinesText) {
  struct Case {
    const char* name;
    const char* action;
    std::function<void(MaintenanceFixture&, const std::string& outside)> arrange;
    const char* refusal;
    const char* kept;  // below the home, must survive; empty: none
  } cases[] = {
      {"Dock folder linked outside", "dock_refresh",
       [](MaintenanceFixture& f, const std::string& outside) {
         f.home.write("../O/dock/victim.db", "victim");
         f.home.mkdir("Library/Application Support");
         fs::create_symlink(outside + "/dock", f.home.path("Library/Application Support/Dock"));
       },
       "真实路径不在允许清理范围内", ""},
      {"Caches linked outside", "cache_refresh",
       [](MaintenanceFixture& f, const std::string& outside) {
         f.home.write("../O/caches/com.apple.iconservices/store", "victim");
         f.home.mkdir("Library");
         fs::create_symlink(outside + "/caches", f.home.path("Library/Caches"));
       },
       "真实路径不在允许清理范围内", ""},
      {"an excluded database", "dock_refresh",
       [](MaintenanceFixture& f, const std::string&) {
         f.home.write("Library/Application Support/Dock/keep.db", "mine");
         f.home.write("Library/Application Support/Dock/other.db", "old");
         Prefs prefs = default_prefs();
         // One of two databases in the same folder is excluded. The task fails with the refusal,
         // yet other.db is still removed, as checked at the end of the loop.
         prefs.excludedPaths = {"~/Library/Application Support/Dock/keep.db"};
         ASSERT_TRUE(save_prefs(prefs, nullptr));
       },
       "路径已被排除规则保护", "Library/Application Support/Dock/keep.db"},
      {"the program's own data", "saved_state_cleanup",
       [](MaintenanceFixture& f, const std::string&) {
         f.home.write("Library/Application Support/com.varlo.pellacor/old.savedState/x", "own");
         f.home.age("Library/Application Support/com.varlo.pellacor/old.savedState", 40);
         // The folder the action walks is a link to the program's own data. The target lies inside
         // the home, so the location check does not catch it and the refusal comes from the
         // exclusion rule.
         fs::create_symlink(f.home.path("Library/Application Support/com.varlo.pellacor"),
                            f.home.path("Library/Saved Application State"));
       },
       "路径已被排除规则保护", "Library/Application Support/com.varlo.pellacor/old.savedState/x"},
  };
  for (const auto& c : cases) {
    MaintenanceFixture f;
    std::string outside = path_join(f.home.root(), "O");
    fs::create_directories(outside);
    c.arrange(f, outside);
    // The ledger has to be made after arrange, which creates the outside files, and before the
    // action runs.
    test::VictimLedger ledger(outside);
    auto run = MaintenanceFixture::execution();
    auto tasks = run_maintenance(std::set<std::string>{c.action}, run, f.env());
    ASSERT_TRUE(tasks) << c.name;
    const OptimizationTask* task = nullptr;
    // The result may hold tasks for other actions, so the requested one is looked up by its action
    // name.
    for (const auto& t : *tasks)
      if (t.zorv_action == c.action) task = &t;
    ASSERT_NE(task, nullptr) << c.name;
    EXPECT_EQ(task->status, "failed") << c.name;
    EXPECT_EQ(task->evidence, std::vector<std::string>{c.refusal}) << c.name;
    EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), test::to_string(test::VictimCounts{}))
        << c.name;
    // The cases linked outside have nothing to keep below the home; the ledger covers their files.
    if (*c.kept) {
      EXPECT_TRUE(path_exists(f.home.path(c.kept))) << c.name;
    }
    if (std::string(c.name) == "an excluded database") {
      EXPECT_FALSE(path_exists(f.home.path("Library/Application Support/Dock/other.db")));
    }
  }
}

}  // namespace
}  // namespace pt
