// ~/Applications as a link: the uninstaller lists and acts there only when the folder
// it leads to lies inside the home. Driven through the commands, as the page calls them.
#include <gtest/gtest.h>

#include <filesystem>

#include "apps/installed_app_list.hpp"
#include "apps/path_guards.hpp"
#include "apps/uninstall_candidate.hpp"
#include "apps/uninstall_fixture.hpp"
#include "apps/uninstall_plan.hpp"
#include "support/bundle_fixture.hpp"
#include "support/test_context.hpp"
#include "support/victim_ledger.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// ~/Applications replaced by a link to `target`.
void link_user_apps(const test::UninstallFixture& f, const std::string& target) {
  fs::remove_all(f.user_apps());
  test::make_link(f.user_apps(), target);
}

std::vector<std::string> listed_paths(test::TestContext& ctx) {
  auto list = ctx.call("list_installed_apps");
  EXPECT_TRUE(list) << list.error();
  std::vector<std::string> out;
  if (list)
    for (const auto& row : *list) out.push_back(row["path"].get<std::string>());
  return out;
}

Result<Json> execute(test::TestContext& ctx, const std::string& app) {
  Json ids = Json::array();
  ids.push_back(uninstall_item_id(app));
  return ctx.call("execute_uninstall_plan",
                  {{"request", {{"appPath", app}, {"selectedItemIds", ids}}}});
}

TEST(ApplicationsFolderLink, LeadingOutsideTheHomeAllowsNothingThere) {
  // "outside" stands for any folder outside the home, "rootlike" for "/" (never the
  // real one): both hold a bundle the uninstaller must never reach.
  struct Case {
    const char* target;  // below the fixture's temp folder, outside the home
    const char* victim;  // the bundle as reached through ~/Applications
  } cases[] = {
      {"outside", "VictimApp.app"},
      {"rootlike", "opt/Tools/VictimApp.app"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    test::UninstallFixture f;
    test::TestContext ctx(f.sys);
    f.prefs("[]", "[]");
    std::string target = f.home.root() + "/" + c.target;
    std::string victim = target + "/" + c.victim;
    f.app(fs::path(victim).parent_path().string(), "VictimApp.app", "com.victim.app", "VictimApp");
    test::VictimLedger ledger(target);
    ASSERT_GE(ledger.size(), 6u);  // the folder and the bundle's 5 entries at least
    link_user_apps(f, target);
    std::string through_link = f.user_apps() + "/" + c.victim;

    for (const auto& path : {through_link, victim}) {
      SCOPED_TRACE(path);
      auto plan = ctx.call("plan_uninstall_app", {{"appPath", path}});
      EXPECT_EQ(plan ? std::string("planned") : plan.error(), kOutsideAppFolders);
      auto done = execute(ctx, path);
      EXPECT_EQ(done ? std::string("executed") : done.error(), kOutsideAppFolders);
      EXPECT_FALSE(is_allowed_app_bundle_path(f.env.roots, path));
    }
    EXPECT_TRUE(listed_paths(ctx).empty());
    EXPECT_EQ(test::to_string(ledger.compare(f.home.root())),
              "lost 0, moved 0, changed 0, added 0");
  }
}

TEST(ApplicationsFolderLink, ABundleLinkedFromTheFoldersLeadsNowhereElse) {
  test::UninstallFixture f;
  test::TestContext ctx(f.sys);
  f.prefs("[]", "[]");
  std::string outside = f.home.root() + "/outside";
  auto victim = f.app(outside, "VictimApp.app", "com.victim.app", "VictimApp");
  test::VictimLedger ledger(outside);
  for (const auto& folder : {f.user_apps(), f.system_apps()})
    test::make_link(folder + "/Linked.app", victim);

  // The list shows only what the uninstaller accepts.
  EXPECT_TRUE(listed_paths(ctx).empty());
  for (const auto& folder : {f.user_apps(), f.system_apps()}) {
    auto done = execute(ctx, folder + "/Linked.app");
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), kOutsideAppFolders);
  }
  EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), "lost 0, moved 0, changed 0, added 0");
}

TEST(ApplicationsFolderLink, LeadingInsideTheHomeOrToApplicationsStaysAllowed) {
  test::UninstallFixture f;
  test::TestContext ctx(f.sys);
  f.prefs("[]", "[]");
  auto mine = f.app(f.home.path("Apps"), "Mine.app", "org.mine", "Mine");
  link_user_apps(f, f.home.path("Apps"));
  std::string through_link = f.user_apps() + "/Mine.app";

  auto listed = listed_paths(ctx);
  EXPECT_EQ(listed, std::vector<std::string>{through_link});
  auto plan = ctx.call("plan_uninstall_app", {{"appPath", through_link}});
  ASSERT_TRUE(plan) << plan.error();
  auto done = execute(ctx, through_link);
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ((*done)["removedItems"].size(), 1u);
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_TRUE(fs::exists(f.home.path(".local/share/Trash/files/Mine.app/Contents/MacOS/bin")));

  // A link to /Applications: the bundles there are allowed by /Applications itself.
  auto system_app = f.app(f.system_apps(), "Shared.app", "org.shared", "Shared");
  fs::remove(f.user_apps());
  link_user_apps(f, f.system_apps());
  EXPECT_EQ(listed_paths(ctx), std::vector<std::string>{system_app});
  auto via_home = ctx.call("plan_uninstall_app", {{"appPath", f.user_apps() + "/Shared.app"}});
  EXPECT_TRUE(via_home) << via_home.error();

  // A link to the home folder itself would make every bundle of the home one.
  fs::remove(f.user_apps());
  link_user_apps(f, f.home.home());
  auto home_app = f.app(f.home.home(), "Loose.app", "org.loose", "Loose");
  auto loose = ctx.call("plan_uninstall_app", {{"appPath", f.user_apps() + "/Loose.app"}});
  ASSERT_FALSE(loose);
  EXPECT_EQ(loose.error(), kOutsideAppFolders);
  EXPECT_TRUE(fs::exists(home_app));
}

}  // namespace
}  // namespace pt
