/*
 * Checks the command that gathers disk space, permissions, prefs and the last results into one
 * answer for the app. One test asks it in an untouched home, where each section must be present
 * and no file may appear. The other follows the prefs between the file, the key store and the
 * cache in the app state, which a snapshot refreshes and get_prefs falls back to when the file
 * cannot be read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "commands/command_handlers.hpp"
#include "lib/prefs_store.hpp"
#include "support/command_context.hpp"
#include "support/memory_key_store.hpp"
#include "support/temp_home.hpp"
#include "system_optimization/disk_usage.hpp"

namespace pt {
namespace {

// Lists everything except folders, so a folder created on the way goes unnoticed. The root must
// exist, or the iterator throws.
std::vector<std::string> files_under(const std::string& root) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root))
    if (!e.is_directory()) out.push_back(e.path().string());
  return out;
}

TEST(AppSnapshotTest, FreshHomeAnswersEverySectionAndWritesNothing) {
  test::TempHome home;
  auto keys = std::make_shared<test::MemoryKeyStore>();
  auto ctx = test::make_command_context(keys);
  auto answer = test::call_command(ctx, cmd_get_app_snapshot, "get_app_snapshot");
  ASSERT_TRUE(answer);
  const Json& snap = *answer;

  std::vector<std::string> keys_in_order;
  // The expected order is not alphabetical, so this also holds the answer to the order in which
  // its sections are written.
  for (auto it = snap.begin(); it != snap.end(); ++it) keys_in_order.push_back(it.key());
  EXPECT_EQ(keys_in_order,
            (std::vector<std::string>{"disk", "permissions", "prefs", "lastScan", "zorvOverview"}));
  EXPECT_EQ(snap["disk"]["total"], read_root_volume_space()->total);
  // Used and free must add up to the total exactly, because the breakdown below repeats these two
  // figures.
  EXPECT_EQ(snap["disk"]["used"].get<std::uint64_t>() + snap["disk"]["free"].get<std::uint64_t>(),
            snap["disk"]["total"].get<std::uint64_t>());
  EXPECT_EQ(snap["disk"]["breakdown"][0]["size"], snap["disk"]["used"]);
  EXPECT_EQ(snap["disk"]["breakdown"][1]["size"], snap["disk"]["free"]);
  EXPECT_EQ(snap["permissions"]["fullDiskAccess"], "unknown");  // no Library folders
  EXPECT_EQ(snap["permissions"]["probes"].size(), 5u);
  EXPECT_EQ(snap["prefs"], prefs_to_json(default_prefs()));
  EXPECT_TRUE(snap["lastScan"].is_null());
  EXPECT_TRUE(snap["zorvOverview"].is_null());
  EXPECT_TRUE(files_under(home.root() + "/home").empty());
}

TEST(AppSnapshotTest, RefreshesTheCachedPreferencesWithKeys) {
  test::TempHome home;
  auto keys = std::make_shared<test::MemoryKeyStore>();
  // The key lives only in the key store; the prefs written to the file below do not contain it.
  keys->put("com.varlo.pellacor.ai.openai", "sk-1");
  auto ctx = test::make_command_context(keys);
  Prefs stored = default_prefs();
  // Differs from the default of 30, so each answer shows whether it came from the file or from the
  // defaults.
  stored.keepHistoryDays = 7;
  const std::string rel = "Library/Application Support/com.varlo.pellacor/prefs.json";
  home.write(rel, to_pretty(prefs_to_json(stored)));

  // Until a snapshot, get_prefs falls back to the start-up defaults.
  home.write(rel, "{");
  EXPECT_EQ((*test::call_command(ctx, cmd_get_prefs, "get_prefs"))["keepHistoryDays"], 30);

  home.write(rel, to_pretty(prefs_to_json(stored)));
  auto snap = *test::call_command(ctx, cmd_get_app_snapshot, "get_app_snapshot");
  EXPECT_EQ(snap["prefs"]["keepHistoryDays"], 7);
  // The snapshot fills in the key from the store, matching it to the provider by id.
  EXPECT_EQ(snap["prefs"]["aiProviders"][1]["apiKey"], "sk-1");

  home.write(rel, "{");
  // The file is broken again, so 7 can only come from the cache that the snapshot refreshed.
  EXPECT_EQ((*test::call_command(ctx, cmd_get_prefs, "get_prefs"))["keepHistoryDays"], 7);
  // An unusable file gives the defaults, in the answer and in the cache.
  EXPECT_EQ((*test::call_command(ctx, cmd_get_app_snapshot, "get_app_snapshot"))["prefs"],
            prefs_to_json(default_prefs()));
  EXPECT_EQ(cached_prefs(*ctx.state), default_prefs());
}

}  // namespace
}  // namespace pt
