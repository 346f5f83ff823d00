/*
 * Exercises the removal half of the uninstaller: selected ids are matched against a plan made for
 * the job, each chosen candidate is moved to the Trash or reported as failed, and the outcome
 * becomes a history record. The UninstallExecution tests call run_uninstall_job directly with the
 * fixture's environment. The UninstallCommands tests go through the context's calls and so also
 * cover prefs.json, the stored history and the scan results.
 */
#include "apps/uninstall_execution.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "apps/uninstall_classify.hpp"
#include "apps/uninstall_fixture.hpp"
#include "apps/uninstall_plan.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/prefs.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "support/bundle_fixture.hpp"
#include "support/scan_result_fixture.hpp"
#include "support/test_context.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// The id depends on the path text alone, so a test can select an item without taking its id from a
// plan, even when the path no longer exists.
std::string id_of(const std::string& path) {
  return uninstall_item_id(path);
}

bool trashed(const test::UninstallFixture& f, const std::string& name) {
  return fs::exists(f.home.path(".local/share/Trash/files/" + name));
}

// A Trash that refuses one entry name and hands the rest to the real one.
class RefusingTrash : public Trash {
 public:
  // Shares ownership of the wrapped Trash, so the wrapper can replace the very pointer in env that
  // held it.
  RefusingTrash(std::shared_ptr<Trash> inner, std::string refused)
      : inner_(std::move(inner)), refused_(std::move(refused)) {}
  // Compares the entry's name, not its path. A refused item never reaches the inner Trash and
  // therefore stays where it is.
  std::expected<void, RemovalError> move_to_trash(const TrashSource& item) override {
    if (item.name == refused_)
      return std::unexpected(
          RemovalError{RemovalError::Kind::Failed, "Permission denied (os error 13)"});
    return inner_->move_to_trash(item);
  }
  std::string trash_folder() const override { return inner_->trash_folder(); }

 private:
  std::shared_ptr<Trash> inner_;
  std::string refused_;
};

// Selects five items of one application and expects three moves and two failures: the preferences
// file, which the Trash refuses, and the container, which is a link. Application Support/Slack is
// not selected and has to survive with its contents.
TEST(UninstallExecution, MovesExactlyTheSelectionAndRecordsIt) {
  test::UninstallFixture f;
  auto app = f.app(f.user_apps(), "Slack.app", "com.tinyspeck.slackmacgap", "Slack");
  f.home.write("Library/Caches/com.tinyspeck.slackmacgap/c", "cache");
  f.home.write("Library/Logs/Slack/l", "log");
  f.home.write("Library/Application Support/Slack/keep", "keep");
  f.home.write("Library/Preferences/com.tinyspeck.slackmacgap.plist", "p");
  f.home.mkdir("elsewhere");
  test::make_link(f.home.path("Library/Containers/com.tinyspeck.slackmacgap"),
                  f.home.path("elsewhere"));
  f.env.trash = std::make_shared<RefusingTrash>(f.env.trash, "com.tinyspeck.slackmacgap.plist");

  // The application's id is given twice, first and last. It is still moved once, and the history
  // counts five items, not six.
  ExecuteUninstallPlanRequest request{
      app,
      {id_of(app), id_of(f.home.path("Library/Caches/com.tinyspeck.slackmacgap")),
       id_of(f.home.path("Library/Logs/Slack")),
       id_of(f.home.path("Library/Preferences/com.tinyspeck.slackmacgap.plist")),
       id_of(f.home.path("Library/Containers/com.tinyspeck.slackmacgap")), id_of(app)}};
  // Serves only to learn the order of the candidates, and has to be built before the job, which
  // moves the application away. The job receives just the path and the ids.
  auto plan = build_uninstall_plan(f.env, app, default_prefs());
  ASSERT_TRUE(plan);
  auto outcome = run_uninstall_job(f.env, request, default_prefs());
  ASSERT_TRUE(outcome) << outcome.error();
  const auto& result = outcome->result;

  // Moved in plan order: what the plan lists first is moved first.
  std::vector<std::string> expected_removed;
  // The empty string stands for the application, whose path is already absolute; the other entries
  // are relative to the home.
  for (const auto& c : plan->candidates)
    for (const char* p : {"", "Library/Caches/com.tinyspeck.slackmacgap", "Library/Logs/Slack"})
      if (c.path == (*p ? f.home.path(p) : app)) expected_removed.push_back(c.path);
  std::vector<std::string> removed;
  for (const auto& item : result.removed_items) removed.push_back(item.path);
  EXPECT_EQ(removed, expected_removed);
  EXPECT_TRUE(trashed(f, "Slack.app"));
  EXPECT_TRUE(trashed(f, "com.tinyspeck.slackmacgap"));
  EXPECT_TRUE(trashed(f, "Slack"));
  EXPECT_TRUE(fs::exists(f.home.path("Library/Application Support/Slack/keep")));
  // The folder behind the selected link is left alone.
  EXPECT_TRUE(fs::exists(f.home.path("elsewhere")));

  ASSERT_EQ(result.failed_items.size(), 2u);
  std::map<std::string, std::string> failures;
  // Keyed by path, so the checks below do not depend on the order of the failures.
  for (const auto& failure : result.failed_items) failures[failure.item.path] = failure.error;
  EXPECT_EQ(failures[f.home.path("Library/Containers/com.tinyspeck.slackmacgap")],
            kUninstallLinkReason);
  EXPECT_EQ(failures[f.home.path("Library/Preferences/com.tinyspeck.slackmacgap.plist")],
            "移入废纸篓失败: Error during a `trash` operation: Permission denied (os error 13)");

  // Only moved items count as freed; the two failures add nothing.
  std::uint64_t freed = 0;
  for (const auto& item : result.removed_items) freed += item.size_bytes;
  EXPECT_EQ(result.freed_bytes, freed);

  const auto& h = outcome->history;
  EXPECT_EQ(h.kind, "uninstall");
  EXPECT_EQ(h.title, "卸载 Slack");
  EXPECT_EQ(h.item_count, 5u);
  EXPECT_EQ(h.succeeded_count, 3u);
  EXPECT_EQ(h.failed_count, 2u);
  EXPECT_EQ(h.freed_bytes, freed);
  ASSERT_EQ(h.items.size(), 3u);
  // The history uses the path itself as item id, unlike the plan, whose ids are derived from it.
  EXPECT_EQ(h.items[0].item_id, h.items[0].path);
  for (const auto& failure : h.failures) EXPECT_EQ(failure.item_id, failure.path);
  std::map<std::string, std::string> categories;
  // The Trash reported the general kind Failed, so the category "permission" has to be drawn from
  // the message text.
  for (const auto& failure : h.failures) categories[failure.path] = failure.category;
  EXPECT_EQ(categories[f.home.path("Library/Preferences/com.tinyspeck.slackmacgap.plist")],
            "permission");
  // Logs/Slack is a data location too and then carries no rule; nothing else of the
  // rule was removed.
  EXPECT_TRUE(h.rules.empty());
}

// Both folders belong to the same Docker rule, so the history holds one record with a count of 2
// and not one record per folder.
TEST(UninstallExecution, RuleRecordsCountRemovedItemsPerRule) {
  test::UninstallFixture f;
  auto app = f.app(f.user_apps(), "Docker.app", "com.docker.docker");
  f.home.mkdir("Library/Group Containers/group.com.docker");
  f.home.mkdir("Library/Application Support/Docker Desktop");
  auto outcome =
      run_uninstall_job(f.env,
                        {app,
                         {id_of(f.home.path("Library/Group Containers/group.com.docker")),
                          id_of(f.home.path("Library/Application Support/Docker Desktop"))}},
                        default_prefs());
  ASSERT_TRUE(outcome) << outcome.error();
  ASSERT_EQ(outcome->result.removed_items.size(), 2u);
  // The request names the group container first, yet the first item moved is the careful one, the
  // Docker Desktop folder. Plan order decides: the two folders are equally empty, and "Application
  // Support" sorts before "Group Containers".
  EXPECT_EQ(outcome->result.removed_items[0].safety, Safety::careful);
  ASSERT_EQ(outcome->history.rules.size(), 1u);
  EXPECT_EQ(outcome->history.rules[0],
            (CleanHistoryRuleRef{"docker:docker-desktop-data", "2026.05.06", 2}));
}

// A single unknown id refuses the whole request before the first move: the application's own id is
// valid and selected, and the bundle still has to stay.
TEST(UninstallExecution, AnUnknownIdChangesNothing) {
  test::UninstallFixture f;
  auto app = f.app(f.user_apps(), "Foo.app", "com.foo.app");
  f.home.mkdir("Library/Caches/com.foo.app");
  auto gone = f.home.mkdir("Library/Logs/com.foo.app");
  std::string gone_id = id_of(gone);
  // The id was taken while the folder existed. Removing it now imitates a disk that changed
  // between planning and executing, so the job's plan no longer offers that id.
  fs::remove(gone);
  auto outcome = run_uninstall_job(f.env, {app, {id_of(app), gone_id, "uninstall-x", gone_id}},
                                   default_prefs());
  ASSERT_FALSE(outcome);
  EXPECT_TRUE(outcome.error().starts_with("卸载计划包含未知项目: "));
  // The message has to name both unknown ids and leave out the valid one.
  EXPECT_NE(outcome.error().find(gone_id), std::string::npos);
  EXPECT_NE(outcome.error().find("uninstall-x"), std::string::npos);
  EXPECT_EQ(outcome.error().find(id_of(app)), std::string::npos);
  EXPECT_TRUE(fs::exists(app));
  // The Trash folder may exist or not; only an entry inside it would mean that something was
  // moved.
  EXPECT_FALSE(fs::exists(f.home.path(".local/share/Trash/files")) &&
               !fs::is_empty(f.home.path(".local/share/Trash/files")));
}

// Protected items are known to the plan, so the job does not refuse the request as it does for an
// unknown id. It reports each of them as failed with its reason and still moves the unprotected
// cache.
TEST(UninstallExecution, ProtectionsHoldAtExecution) {
  test::UninstallFixture f;
  auto app = f.app(f.user_apps(), "Foo.app", "com.foo.app");
  f.home.mkdir("Library/Application Support/Foo/Projects");
  // The cache is a plain file here and not a folder; it is planned and moved all the same.
  f.home.write("Library/Caches/com.foo.app", "x");
  test::make_dirs(f.sys + "/Library/LaunchAgents");
  test::write_file(f.sys + "/Library/LaunchAgents/com.foo.app.plist");
  Prefs prefs = default_prefs();
  // The whitelisted folder lies inside the selected one. Moving Foo would take Projects along, so
  // Foo itself has to be refused.
  prefs.cleanWhitelistPaths = {"~/Library/Application Support/Foo/Projects"};
  auto outcome = run_uninstall_job(f.env,
                                   {app,
                                    {id_of(f.home.path("Library/Application Support/Foo")),
                                     id_of(f.sys + "/Library/LaunchAgents/com.foo.app.plist"),
                                     id_of(f.home.path("Library/Caches/com.foo.app"))}},
                                   prefs);
  ASSERT_TRUE(outcome) << outcome.error();
  ASSERT_EQ(outcome->result.failed_items.size(), 2u);
  std::map<std::string, std::string> failures;
  for (const auto& failure : outcome->result.failed_items)
    failures[failure.item.path] = failure.error;
  EXPECT_EQ(failures[f.home.path("Library/Application Support/Foo")], kUninstallExcludedReason);
  EXPECT_EQ(failures[f.sys + "/Library/LaunchAgents/com.foo.app.plist"], kUninstallSystemReason);
  EXPECT_TRUE(fs::exists(f.home.path("Library/Application Support/Foo/Projects")));
  ASSERT_EQ(outcome->result.removed_items.size(), 1u);
}

// The order of the calls matters: the empty run is recorded before the real one, and prefs.json is
// broken last because that blocks execution.
TEST(UninstallCommands, ListPlanAndExecuteThroughTheBridge) {
  test::UninstallFixture f;
  // Works on the fixture's system root, so the calls see the bundles that f creates.
  test::TestContext ctx(f.sys);
  auto app = f.app(f.system_apps(), "Foo.app", "com.foo.app", "Foo");
  f.home.write("Library/Caches/com.foo.app/c", "cache");
  f.prefs("[]", "[]");

  auto list = ctx.call("list_installed_apps");
  ASSERT_TRUE(list) << list.error();
  ASSERT_EQ(list->size(), 1u);
  // The cache folder is the one data path; the bundle itself is not counted.
  EXPECT_EQ((*list)[0]["dataPathCount"], 1);

  auto plan = ctx.call("plan_uninstall_app", {{"appPath", app}});
  ASSERT_TRUE(plan) << plan.error();
  auto refused = ctx.call("plan_uninstall_app", {{"appPath", "relative/Foo.app"}});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "路径必须是绝对路径");

  // Leaving out selectedItemIds is an error, while the empty list in the next call is a valid
  // request that moves nothing.
  auto missing = ctx.call("execute_uninstall_plan", {{"request", {{"appPath", app}}}});
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().find("missing field `selectedItemIds`"), std::string::npos);

  auto empty = ctx.call("execute_uninstall_plan",
                        {{"request", {{"appPath", app}, {"selectedItemIds", Json::array()}}}});
  ASSERT_TRUE(empty) << empty.error();
  EXPECT_EQ(*empty, Json::parse(R"({"removedItems":[],"failedItems":[],"freedBytes":0})"));

  Json ids = Json::array();
  // Takes what the plan preselects. The number of these ids is also the number of moves and
  // successes expected below.
  for (const auto& c : (*plan)["candidates"])
    if (c["defaultSelected"] == true) ids.push_back(c["id"]);
  auto done = ctx.call("execute_uninstall_plan",
                       {{"request", {{"appPath", app}, {"selectedItemIds", ids}}}});
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ((*done)["removedItems"].size(), ids.size());
  EXPECT_FALSE(fs::exists(app));
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  // Newest first: entry 0 is the real removal and entry 1 the empty selection, recorded with no
  // items. The request with the missing field left no record.
  ASSERT_EQ(history->size(), 2u);
  EXPECT_EQ((*history)[0].kind, "uninstall");
  EXPECT_EQ((*history)[0].succeeded_count, ids.size());
  EXPECT_EQ((*history)[1].item_count, 0u);

  // An unreadable prefs.json stops the removal before anything is planned.
  test::write_file(*app_data_file("prefs.json"), "{broken");
  // The application is already gone, so planning it would give a different error. Getting the
  // prefs message shows that prefs.json is read first.
  auto blocked = ctx.call("execute_uninstall_plan",
                          {{"request", {{"appPath", app}, {"selectedItemIds", Json::array()}}}});
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), std::string(kPrefsUnreadableForRemoval));
}

// What the uninstall moved leaves the scan results, as after a clean: the item, and the
// category it leaves empty; the rest stays.
TEST(UninstallCommands, TheScanResultsForgetWhatWasMoved) {
  test::UninstallFixture f;
  test::TestContext ctx(f.sys);
  auto app = f.app(f.system_apps(), "Foo.app", "com.foo.app", "Foo");
  f.home.write("Library/Caches/com.foo.app/c", "cache");
  f.prefs("[]", "[]");
  ScanResult scan;
  scan.scan_id = "0b7f6c1e-2d4a-4e8b-9c3d-5a6b7c8d9e0f";
  scan.scanned_at = "2026-05-06T08:09:10+00:00";
  // One category names the cache that the uninstall will move, the other a folder that it does not
  // touch.
  scan.categories = {
      Category{.id = "app-cache",
               .items = {test::sample_item("app-cache", "Library/Caches/com.foo.app", 5, true)}},
      Category{.id = "system-cache",
               .items = {test::sample_item("system-cache", "Library/Caches/com.other", 7, true)}}};
  // The totals follow from the items, so they are computed after the categories are filled.
  test::recompute_totals(scan);
  // Has to be in the context's state before the execution, which is expected to update the result
  // held there.
  store_scan_result(*ctx.context().state->scan_results, scan);

  auto plan = ctx.call("plan_uninstall_app", {{"appPath", app}});
  ASSERT_TRUE(plan) << plan.error();
  Json ids = Json::array();
  // Takes each candidate, preselected or not.
  for (const auto& c : (*plan)["candidates"]) ids.push_back(c["id"]);
  auto done = ctx.call("execute_uninstall_plan",
                       {{"request", {{"appPath", app}, {"selectedItemIds", ids}}}});
  ASSERT_TRUE(done) << done.error();
  // Without a real move the checks on the scan results would prove nothing, so the test stops here
  // if the cache is still there.
  ASSERT_FALSE(fs::exists(f.home.path("Library/Caches/com.foo.app")));

  auto after = ctx.call("get_scan_results", {{"scanId", scan.scan_id}});
  ASSERT_TRUE(after) << after.error();
  // The emptied category disappears altogether and is not kept with an empty list.
  ASSERT_EQ((*after)["categories"].size(), 1u);
  EXPECT_EQ((*after)["categories"][0]["id"], "system-cache");
  // Of the sizes 5 and 7 only the untouched item's 7 is left.
  EXPECT_EQ((*after)["totalCleanable"], 7);
}

}  // namespace
}  // namespace pt
