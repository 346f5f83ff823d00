// The folders the platform keeps in the home (the Secret Service's keyrings, the Trash,
// the program's own data) are never an application's leftovers, whatever it is called.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "apps/apps_home.hpp"
#include "apps/reserved_folders.hpp"
#include "apps/uninstall_execution.hpp"
#include "apps/uninstall_fixture.hpp"
#include "lib/prefs.hpp"
#include "support/bundle_fixture.hpp"
#include "support/test_context.hpp"
#include "support/victim_ledger.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Plans and executes the removal of an application that shares its name with a platform folder,
// then compares that folder with its state before. The bundle has to go and the folder has to stay
// as it was.
TEST(PlatformFolders, ABundleNamedAfterOneNeitherOffersNorMovesIt) {
  struct Case {
    const char* bundle;
    const char* folder;  // in the home
  } cases[] = {
      {"keyrings.app", ".local/share/keyrings"},
      {"pellacor-tarnel.app", ".local/share/pellacor-tarnel"},
      {"pellacor-tarnel.app", "Library/Caches/pellacor-tarnel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    test::UninstallFixture f;
    test::TestContext ctx(f.sys);
    f.prefs("[]", "[]");
    std::string folder = f.home.path(c.folder);
    test::write_file(folder + "/login.keyring", "the user's passwords");
    test::write_file(folder + "/user.keystore", "the store's key");
    // With no Info.plist, the bundle's name is all that can match the folder: keyrings.app against
    // keyrings.
    auto app = test::make_bundle(f.system_apps(), c.bundle, std::nullopt);
    // Taken once the folder is filled and before the first call, so the comparison shows what
    // planning and executing did.
    test::VictimLedger ledger(folder);

    auto plan = ctx.call("plan_uninstall_app", {{"appPath", app}});
    ASSERT_TRUE(plan) << plan.error();
    Json every = Json::array();
    for (const auto& candidate : (*plan)["candidates"]) {
      std::string path = candidate["path"].get<std::string>();
      SCOPED_TRACE(path);
      // A rule may name it: then only as protected, never selectable.
      if (path_equal_or_under(path, folder)) {
        EXPECT_EQ(candidate["protected"], true);
        EXPECT_EQ(candidate["defaultSelected"], false);
      }
      // Protected ids are collected too, so the execution itself has to refuse them.
      every.push_back(candidate["id"]);
    }
    // Every item ticked, as the page allows.
    auto done = ctx.call("execute_uninstall_plan",
                         {{"request", {{"appPath", app}, {"selectedItemIds", every}}}});
    // A protected item does not fail the whole call; the bundle is still moved.
    ASSERT_TRUE(done) << done.error();
    EXPECT_FALSE(fs::exists(app));
    EXPECT_EQ(test::to_string(ledger.compare(f.home.root())),
              "lost 0, moved 0, changed 0, added 0");
  }
}

// Skips the plan and passes candidates made by hand, with no protection set on them, so the
// refusal has to come from the move itself.
TEST(PlatformFolders, TheUninstallerNeverMovesThemEvenWhenSelected) {
  test::UninstallFixture f;
  // The data folder as the user set it, next to its default.
  ::setenv("XDG_DATA_HOME", f.home.path(".local/data").c_str(), 1);  // TempHome restores it
  // Holds folders as well as paths inside them, below both the default data folder and the one set
  // above, so exact and nested paths both have to be refused.
  const char* folders[] = {
      ".local/share/keyrings",
      ".local/share/keyrings/login.keyring",
      ".local/data/keyrings",
      ".local/data/Trash",
      ".local/share/Trash/files",
      ".local/share/pellacor-tarnel/webview",
      "Library/Application Support/com.varlo.pellacor",
  };
  // The .keyring entry is a file and is written separately below; writing "kept" under it would
  // need a folder of that name.
  for (const char* rel : folders)
    if (!std::string_view(rel).ends_with(".keyring"))
      f.home.write(std::string(rel) + "/kept", "kept");
  f.home.write(".local/share/keyrings/login.keyring", "the user's passwords");
  // Built after XDG_DATA_HOME is set: reserved folders worked out earlier would not include
  // .local/data.
  ReservedFolders reserved(f.env.roots, apps_home_dir());
  // The ledger covers .local only; the Library entry relies on the exists check in the loop.
  test::VictimLedger ledger(f.home.path(".local"));
  for (const char* rel : folders) {
    SCOPED_TRACE(rel);
    UninstallCandidate c;
    c.path = c.fs_path = f.home.path(rel);
    c.id = uninstall_item_id(c.path);
    c.kind = "support-data";
    auto moved = move_uninstall_candidate(f.env, c, default_prefs(), reserved);
    ASSERT_FALSE(moved);
    EXPECT_EQ(moved.error(), kUninstallOutOfRange);
    EXPECT_TRUE(fs::exists(c.path));
  }
  EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), "lost 0, moved 0, changed 0, added 0");
}

}  // namespace
}  // namespace pt
