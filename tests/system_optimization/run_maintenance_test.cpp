/*
 * Tests the entry point that guards maintenance with the user's preferences, and the choice of
 * home folder it works in. An execution on a supported platform needs readable preferences; a dry
 * run or an unsupported platform goes on without them.
 */
#include "system_optimization/run_maintenance.hpp"

#include <gtest/gtest.h>

#include "lib/prefs_store.hpp"
#include "system_optimization/maintenance_fixture.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

using test::MaintenanceFixture;

TEST(RunMaintenanceTest, UnreadablePreferencesStopAnExecutionBeforeAnyAction) {
  MaintenanceFixture f;
  f.home.write("Library/Application Support/com.varlo.pellacor/prefs.json", "{not json");
  // A file the Dock refresh removes, so its survival shows that no action ran.
  f.home.write("Library/Application Support/Dock/a.db", "x");

  auto run = MaintenanceFixture::execution();
  // No selection means all rows, so the refusal covers the whole table.
  auto refused = run_maintenance(std::nullopt, run, f.env());
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), kPrefsUnreadableForRemoval);
  EXPECT_TRUE(f.runner.runs.empty());
  EXPECT_TRUE(path_exists(f.home.path("Library/Application Support/Dock/a.db")));

  // Looking changes nothing, and where no action runs nothing can be changed.
  auto dry = MaintenanceFixture::dry_run();
  auto assessed = run_maintenance(std::nullopt, dry, f.env());
  ASSERT_TRUE(assessed);
  EXPECT_EQ(assessed->size(), 23u);
  auto unsupported = run_maintenance(std::nullopt, run, f.env(false));
  ASSERT_TRUE(unsupported);
  EXPECT_EQ((*unsupported)[0].evidence, std::vector<std::string>{kUnavailableOnPlatform});

  // Valid preferences replace the broken file, and an execution is now let through.
  ASSERT_TRUE(save_prefs(default_prefs(), nullptr));
  auto executed = run_maintenance(std::set<std::string>{"dock_refresh"}, run, f.env());
  ASSERT_TRUE(executed);
  // Index 8 is the dock_refresh row: results keep their table position even when one row is
  // selected.
  EXPECT_EQ((*executed)[8].status, "applied");
  EXPECT_FALSE(path_exists(f.home.path("Library/Application Support/Dock/a.db")));
}

// Anything but an absolute path falls back to the account's home. "-rf" could otherwise be read as
// an option by a program given it as an argument.
TEST(MaintenanceHomeTest, OnlyAnAbsoluteHomeIsTaken) {
  struct Case {
    std::optional<std::string> home;
    std::optional<std::string> expected;
  } cases[] = {
      {"/Users/alice", "/Users/alice"},   {"relative/home", account_home_dir()},
      {"-rf", account_home_dir()},        {"", account_home_dir()},
      {std::nullopt, account_home_dir()},
  };
  for (const auto& c : cases) {
    auto lookup = [&](const std::string& name) -> std::optional<std::string> {
      return name == "HOME" ? c.home : std::nullopt;
    };
    EXPECT_EQ(maintenance_home(lookup), c.expected) << c.home.value_or("(unset)");
  }
}

}  // namespace
}  // namespace pt
