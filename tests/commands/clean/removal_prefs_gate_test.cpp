// A prefs.json that exists but cannot be read must never let a removal job run with
// the default preferences: the user's exclusions would be gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "commands/clean/clean_job_fixture.hpp"
#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "support/command_context.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// The prepared scan offers exactly the folder that the preferences exclude. If a job ran with
// default preferences, the folder would be moved and the checks on its data and on the trash would
// fail.
struct RemovalPrefsGate : ::testing::Test {
  test::CleanJobFixture f;
  // Members are initialised in declaration order, so f has to stay above the two paths built from
  // it.
  std::string prefs_file = f.home.path("Library/Application Support/com.varlo.pellacor/prefs.json");
  std::string kept = f.home.path("Library/Caches/Keep");

  void SetUp() override {
    f.home.write("Library/Caches/Keep/data", "precious");
    Prefs prefs = default_prefs();
    prefs.excludedPaths = {"~/Library/Caches/Keep"};
    ASSERT_TRUE(save_prefs(prefs, nullptr));
    ScanResult result;
    result.scan_id = "scan-1";
    Category category;
    category.id = "cat";
    category.items = {f.item("~/Library/Caches/Keep", 8)};
    result.categories.push_back(category);
    store_scan_result(*f.ctx.state->scan_results, result);
  }

  // The item was created with a "~/" path, but its id is "cat:" followed by the absolute path.
  Result<Json> clean() {
    return test::call_command(
        f.ctx, cmd_clean_items, "clean_items",
        Json{{"request", Json{{"itemIds", {"cat:" + kept}}, {"mode", "trash"}}}});
  }
  // An empty selection is enough, since the preferences must be refused before any item matters.
  Result<Json> deep_clean() {
    return test::call_command(f.ctx, cmd_execute_deep_clean_plan, "execute_deep_clean_plan",
                              Json{{"request", Json{{"selectedItemIds", Json::array()}}}});
  }
  // The clean command answers before its job is done, so the log is polled for up to 3000 times 10
  // ms, about 30 seconds. The final check fails on a timeout and also when more jobs finished than
  // expected.
  void wait_for_clean_jobs(int jobs) {
    for (int i = 0; i < 3000 && f.log_lines_with("Clean job finished") < jobs; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(f.log_lines_with("Clean job finished"), jobs);
  }
};

TEST_F(RemovalPrefsGate, DamagedPrefsRefuseEveryRemovalJobUntilSavedAnew) {
  const std::string good = *read_file(prefs_file);
  // Each text spoils the good file differently. The second begins with complete JSON, so a reader
  // that stopped at the NUL would accept it. Its explicit length of 8 is needed because a plain C
  // string would end at that NUL.
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"three bytes cut", good.substr(0, good.size() - 3)},
      {"valid JSON, then a NUL byte and garbage", good + std::string("\0garbage", 8)},
      {"not UTF-8", good.substr(0, 10) + "\xff\xfe" + good.substr(10)},
  };
  int refusals = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(write_file_atomic(prefs_file, c.text));
    auto cleaned = clean();
    ASSERT_FALSE(cleaned);
    EXPECT_EQ(cleaned.error(), kPrefsUnreadableForRemoval);
    auto deep = deep_clean();
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), kPrefsUnreadableForRemoval);
    refusals += 2;
    // The log is not reset between cases and the direct call below adds a line too, so the
    // expected totals at this point are 2, 5 and 8.
    EXPECT_EQ(f.log_lines_with("Preferences file is unreadable; removal job refused"), refusals);
    // The shared check the other removal jobs call answers the same.
    auto shared = load_prefs_for_removal("maintenance");
    ASSERT_FALSE(shared);
    EXPECT_EQ(shared.error(), kPrefsUnreadableForRemoval);
    ++refusals;
    // The data must still be there after every refusal, since a refused job may not touch the
    // excluded folder.
    EXPECT_TRUE(fs::exists(kept + "/data"));
    EXPECT_TRUE(f.trash->moved().empty());
  }

  // Readable again: the job runs, with the user's exclusions.
  ASSERT_TRUE(write_file_atomic(prefs_file, good));
  auto readable = load_prefs_for_removal("clean");
  ASSERT_TRUE(readable) << readable.error();
  EXPECT_EQ(readable->excludedPaths, std::vector<std::string>{"~/Library/Caches/Keep"});

  // Damaged, then saved anew through set_prefs: the job runs and still honours them.
  ASSERT_TRUE(write_file_atomic(prefs_file, good.substr(0, good.size() - 3)));
  // The file on disk is damaged, so the new preferences start from the defaults and the exclusion
  // has to be put back explicitly.
  Json fresh = prefs_to_json(default_prefs());
  fresh["excludedPaths"] = {"~/Library/Caches/Keep"};
  ASSERT_TRUE(test::call_command(f.ctx, cmd_set_prefs, "set_prefs", Json{{"prefs", fresh}}));
  auto cleaned = clean();
  ASSERT_TRUE(cleaned) << cleaned.error();
  // The refused attempts above finished no job, so exactly one is expected. Without waiting, the
  // next two checks could pass before the job had a chance to move anything.
  wait_for_clean_jobs(1);
  EXPECT_TRUE(fs::exists(kept + "/data"));
  EXPECT_TRUE(f.trash->moved().empty());
}

TEST_F(RemovalPrefsGate, AMissingPrefsFileIsNoDamage) {
  // An absent file is an ordinary first start and yields the defaults. Only a file that exists but
  // cannot be read blocks a removal.
  fs::remove(prefs_file);
  auto prefs = load_prefs_for_removal("clean");
  ASSERT_TRUE(prefs) << prefs.error();
  EXPECT_EQ(prefs_to_json(*prefs), prefs_to_json(default_prefs()));
}

}  // namespace
}  // namespace pt
