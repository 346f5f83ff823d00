/*
 * Plans and executes one-click cleans inside a temporary home folder and compares the results with
 * what is on disk. Most tests write files, have the plan command list them, turn display paths
 * into item ids and pass those ids to the execute command. They then check the JSON answer, the
 * progress events, the saved history and the paths the trash object reports as moved. Context,
 * home and trash live as long as one test, so stored plans, preferences and history carry over
 * between its calls. Files must exist before their ids are looked up, and preferences meant to
 * change the outcome must be saved before execution.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "clean_plan/build_deep_clean_plan.hpp"
#include "clean_plan/plan_environment.hpp"
#include "commands/clean/clean_job_fixture.hpp"
#include "commands/clean/deep_clean_job.hpp"
#include "commands/command_handlers.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/prefs_store.hpp"
#include "support/command_context.hpp"
#include "support/tree_snapshot.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

struct DeepCleanFixture : test::CleanJobFixture {
  DeepCleanFixture() {
    // The three required probes readable: Full Disk Access "granted".
    for (const char* probe : {"Library/Mail", "Library/Safari", "Library/Containers"})
      home.mkdir(probe);
    // The same folder is planned and emptied as an item of its own in
    // TheTrashItemEmptiesTheTrashAndNothingElse, so the path here and the paths written there have
    // to agree.
    trash = std::make_shared<test::MovingTrash>(home.path(".local/share/Trash/files"));
    // The fixture and the context share one trash object: a test can set its error or read moved()
    // and see exactly what the commands saw.
    ctx.trash = trash;
  }

  // Runs the real command handler, so besides the answer each successful call leaves one more plan
  // in the shared state.
  Result<Json> plan() { return test::call_command(ctx, cmd_plan_deep_clean, "plan_deep_clean"); }
  // Only item ids are sent, no plan id. An empty vector becomes an empty JSON array, which is a
  // valid request, unlike a request that lacks the field.
  Result<Json> execute(const std::vector<std::string>& ids) {
    return test::call_command(ctx, cmd_execute_deep_clean_plan, "execute_deep_clean_plan",
                              Json{{"request", Json{{"selectedItemIds", ids}}}});
  }
  // Keeps the payloads as sent, because a parsed 1.0 compares equal to 1 and the test of the
  // number format needs to see the difference.
  std::vector<std::string> deep_progress_text() const {
    std::vector<std::string> out;
    for (const auto& e : events->events())
      if (e.name == "deep-clean-progress") out.push_back(e.payload_json);
    return out;
  }
  std::vector<Json> deep_progress() const {
    std::vector<Json> out;
    for (const auto& e : events->events())
      if (e.name == "deep-clean-progress") out.push_back(Json::parse(e.payload_json));
    return out;
  }
  // The plan item with this display path, or null.
  static Json item(const Json& plan, const std::string& display) {
    // The first match in group order is returned as a copy, so it stays usable after the plan is
    // gone.
    for (const auto& g : plan["groups"])
      for (const auto& i : g["items"])
        if (i["displayPath"] == display) return i;
    return nullptr;
  }
  // Every call makes a new plan. Ids taken from separate calls can still be executed together,
  // because an id depends on the item's path and not on the plan. A failed plan and an item that
  // is not listed both give an empty string.
  std::string id_of(const std::string& display) {
    auto p = plan();
    if (!p) return "";
    auto i = item(*p, display);
    return i.is_null() ? "" : i["id"].get<std::string>();
  }
  // ASSERT_TRUE returns from the enclosing void function only, so a failed save is recorded but
  // the calling test goes on.
  void save(const Prefs& prefs) { ASSERT_TRUE(save_prefs(prefs, nullptr).has_value()); }
  std::optional<std::vector<CleanHistoryEntry>> history() const { return load_clean_history(); }
};

TEST(DeepCleanCommands, WithoutFullDiskAccessBothCommandsRefuse) {
  DeepCleanFixture f;
  // One missing probe out of three is enough to withhold the plan, and the error names that probe.
  // fs::remove works here because the folder is still empty.
  fs::remove(f.home.path("Library/Mail"));
  f.home.write("Library/Caches/SomeApp/f", "data");
  auto plan = f.plan();
  ASSERT_FALSE(plan);
  EXPECT_EQ(plan.error(),
            "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App 后重新检测，"
            "再生成一键清理计划。未通过探针：Mail 数据。");
  // A refused plan must not be stored either, or the state would hold a plan the user was not
  // shown.
  EXPECT_TRUE(f.ctx.state->deep_clean_plans->get().empty());
  EXPECT_EQ(f.log_lines_with("Deep clean plan blocked because Full Disk Access is missing"), 1);

  // Access is still missing, so two refusals are possible. Getting the argument error shows that
  // the request is parsed first.
  auto bad = test::call_command(f.ctx, cmd_execute_deep_clean_plan, "execute_deep_clean_plan",
                                Json{{"request", Json::object()}});
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(),
            "invalid args `request` for command `execute_deep_clean_plan`: missing field "
            "`selectedItemIds`");
  EXPECT_EQ(f.log_lines_with("Deep clean execution blocked"), 0);  // read before the gate

  // With access granted an empty selection succeeds, as NothingSelected shows, so this refusal can
  // only come from the access check.
  auto run = f.execute({});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(),
            "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App 后重新检测，"
            "再执行一键清理。未通过探针：Mail 数据。");
  // The refusal comes before the job begins: no progress event is sent and no history file is
  // created.
  EXPECT_TRUE(f.deep_progress().empty());
  EXPECT_FALSE(
      fs::exists(f.home.path("Library/Application Support/com.varlo.pellacor/clean-history.json")));
}

TEST(DeepCleanCommands, ThePlanIsAnsweredAndStored) {
  DeepCleanFixture f;
  f.home.write("Library/Caches/SomeApp/f", "12345");
  auto plan = f.plan();
  ASSERT_TRUE(plan) << plan.error();
  auto stored = f.ctx.state->deep_clean_plans->get();
  ASSERT_EQ(stored.size(), 1u);
  // The store is keyed by the plan id that the answer carries.
  EXPECT_EQ(stored.begin()->first, (*plan)["id"]);
  auto some = DeepCleanFixture::item(*plan, "~/Library/Caches/SomeApp");
  ASSERT_FALSE(some.is_null());
  // The id is computed from the absolute path, not the "~/" display path, which lets other tests
  // work out an id without planning.
  EXPECT_EQ(some["id"], deep_clean_item_id(f.home.path("Library/Caches/SomeApp")));
  // The folder's size is that of its contents: the one file holds "12345", five bytes.
  EXPECT_EQ(some["sizeBytes"], 5);
  // A second plan has another id and the same item ids.
  auto again = f.plan();
  EXPECT_NE((*again)["id"], (*plan)["id"]);
  EXPECT_EQ(DeepCleanFixture::item(*again, "~/Library/Caches/SomeApp")["id"], some["id"]);
  // Planning again adds to the store and does not replace the earlier plan.
  EXPECT_EQ(f.ctx.state->deep_clean_plans->get().size(), 2u);
}

TEST(DeepCleanCommands, OneUnknownIdRejectsEverything) {
  DeepCleanFixture f;
  f.home.write("Library/Caches/SomeApp/f", "12345");
  std::string id = f.id_of("~/Library/Caches/SomeApp");
  ASSERT_FALSE(id.empty());
  // Taken after planning, so any difference found later must come from the execution.
  auto before = test::tree_snapshot(f.home.root());
  // The valid id stands first on purpose. A job that checked ids one by one while moving would
  // already have moved SomeApp before it met the unknown id.
  auto run = f.execute({id, "deep-clean-0000000000000000"});
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "清理计划包含未知项目: deep-clean-0000000000000000");
  EXPECT_TRUE(f.trash->moved().empty());
  EXPECT_TRUE(f.deep_progress().empty());
  EXPECT_EQ(test::tree_snapshot(f.home.root()), before);
}

TEST(DeepCleanCommands, SelectedItemsMoveToTheTrashWithProgressAndHistory) {
  DeepCleanFixture f;
  f.home.write("Library/Caches/SomeApp/f", "12345");
  f.home.write("Downloads/Setup.dmg", "0123456789");
  std::string cache = f.id_of("~/Library/Caches/SomeApp");
  std::string dmg = f.id_of("~/Downloads/Setup.dmg");
  // Grown between planning and execution: accepted, with its new size.
  std::ofstream(f.home.path("Downloads/Setup.dmg"), std::ios::app) << "more";
  // Both ids come from different plans, and the checks below expect the installer first in the
  // answer, the moves, the events and the history.
  auto run = f.execute({dmg, cache});
  ASSERT_TRUE(run) << run.error();
  // The installer held 10 bytes when planned and 4 were appended, so 14 are counted, plus 5 for
  // the cache folder: 19. Using the planned size would give 15.
  EXPECT_EQ((*run)["cleanedBytes"], 19);
  EXPECT_EQ((*run)["succeededCount"], 2);
  EXPECT_EQ((*run)["failedCount"], 0);
  EXPECT_EQ((*run)["removedItems"][0], (Json{{"itemId", dmg},
                                             {"path", f.home.path("Downloads/Setup.dmg")},
                                             {"label", "Setup.dmg"},
                                             {"kind", "installer-disk-image"},
                                             {"sizeBytes", 14}}));
  EXPECT_EQ(f.trash->moved(), (std::vector<std::string>{f.home.path("Downloads/Setup.dmg"),
                                                        f.home.path("Library/Caches/SomeApp")}));

  auto texts = f.deep_progress_text();
  // Two items give three events: one before each item, with progress 0/2 and 1/2, and a final one
  // at 2/2.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find(R"("progress":0.0,)"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find(R"("progress":0.5,)"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find(R"("progress":1.0,)"), std::string::npos) << texts[2];
  auto events = f.deep_progress();
  // The event names the item about to be moved, so its cleanedBytes covers only earlier items: 0
  // before the installer, 14 before the cache folder, 19 at the end.
  EXPECT_EQ(events[0]["currentPath"], f.home.path("Downloads/Setup.dmg"));
  EXPECT_EQ(events[0]["cleanedBytes"], 0);
  EXPECT_EQ(events[1]["cleanedBytes"], 14);
  EXPECT_EQ(events[2]["phase"], "完成");
  EXPECT_TRUE(events[2]["currentPath"].is_null());
  EXPECT_EQ(events[2]["cleanedBytes"], 19);
  EXPECT_EQ(events[0]["phase"], "移动到废纸篓");

  auto history = f.history();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  const auto& entry = history->front();
  // The history entry carries the job id from the answer, which ties the two records together.
  EXPECT_EQ(entry.id, (*run)["jobId"]);
  EXPECT_EQ(entry.kind, "deep-clean");
  EXPECT_EQ(entry.title, "一键清理");
  EXPECT_EQ(entry.freed_bytes, 19u);
  EXPECT_EQ(entry.item_count, 2u);
  ASSERT_EQ(entry.items.size(), 2u);
  EXPECT_EQ(entry.items[0].name, "Setup.dmg");
  EXPECT_EQ(entry.items[0].path, f.home.path("Downloads/Setup.dmg"));
  EXPECT_EQ(entry.items[0].size, 14u);
  // The safety level is kept per item: an installer in Downloads is careful, an application cache
  // is safe.
  EXPECT_EQ(entry.items[0].safety, Safety::careful);
  EXPECT_EQ(entry.items[1].safety, Safety::safe);
  EXPECT_EQ(entry.rules.size(), 2u);
}

// A page that reads the history when it sees the final event finds the run there.
TEST(DeepCleanCommands, TheHistoryEntryIsOnDiskWhenTheFinalEventIsSent) {
  DeepCleanFixture f;
  f.home.write("Library/Caches/SomeApp/f", "12345");
  std::string cache = f.id_of("~/Library/Caches/SomeApp");
  // Stays empty both when no final event arrives and when the history cannot be loaded, so the one
  // assertion after the run catches either.
  std::optional<std::vector<CleanHistoryEntry>> at_final;
  // The history has to be read inside the callback, while the event is being delivered. A check
  // after execute() returns would also pass if the entry were written after the event.
  f.events->on_event = [&](const test::RecordedEvent& e) {
    if (e.name == "deep-clean-progress" && Json::parse(e.payload_json)["phase"] == "完成")
      at_final = load_clean_history();
  };
  auto run = f.execute({cache});
  ASSERT_TRUE(run) << run.error();
  ASSERT_TRUE(at_final);
  ASSERT_EQ(at_final->size(), 1u);
  EXPECT_EQ(at_final->front().id, (*run)["jobId"]);
  EXPECT_EQ(at_final->front().kind, "deep-clean");
  EXPECT_EQ(at_final->front().freed_bytes, 5u);
}

TEST(DeepCleanCommands, NothingSelected) {
  DeepCleanFixture f;
  // Selecting nothing is a successful run, not an error: both item lists are empty arrays, only
  // the final event is sent, and a history entry with zero items is still written.
  auto run = f.execute({});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ((*run)["succeededCount"], 0);
  EXPECT_EQ((*run)["removedItems"], Json::array());
  EXPECT_EQ((*run)["failedItems"], Json::array());
  auto events = f.deep_progress();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["phase"], "完成");
  auto history = f.history();
  ASSERT_TRUE(history);
  EXPECT_EQ(history->front().item_count, 0u);
}

TEST(DeepCleanCommands, ExecutionRefusals) {
  DeepCleanFixture f;
  // A link to a file outside is planned (installer files follow links) and refused.
  f.home.write("../O/real.dmg", "real data");
  f.home.mkdir("Downloads");
  // The home holds only the link, while the data lies in the outside folder. Moving or deleting
  // through the link would reach a file that the clean has no business with.
  fs::create_symlink(f.outside + "/real.dmg", f.home.path("Downloads/Setup.dmg"));
  f.home.write("Library/Caches/Later/f", "later");
  f.home.write("Library/Caches/Twice/f", "twice");
  std::string link = f.id_of("~/Downloads/Setup.dmg");
  std::string later = f.id_of("~/Library/Caches/Later");
  std::string twice = f.id_of("~/Library/Caches/Twice");
  ASSERT_FALSE(link.empty());
  Prefs prefs = default_prefs();
  prefs.excludedPaths = {"~/Library/Caches/Later/f"};  // excluded after planning
  // Saved after the ids were looked up, so the execution must apply the current preferences. The
  // exclusion names one file, yet the whole Later folder has to stay because moving it would take
  // the file along.
  f.save(prefs);
  // Four selections give three failures and one success. The first "twice" moves the folder and
  // the second finds it gone, and a failure does not stop the items after it.
  auto run = f.execute({link, later, twice, twice});
  ASSERT_TRUE(run) << run.error();
  const auto& failed = (*run)["failedItems"];
  ASSERT_EQ(failed.size(), 3u);
  EXPECT_EQ(failed[0]["reason"], "拒绝清理符号链接路径");
  EXPECT_EQ(failed[0]["category"], "io");
  EXPECT_EQ(failed[1]["reason"], "路径已被保护规则排除");
  EXPECT_EQ(failed[1]["itemId"], later);
  EXPECT_EQ(failed[1]["path"], f.home.path("Library/Caches/Later"));
  EXPECT_EQ(failed[2]["reason"], "路径已不存在");  // the second run of a repeated id
  EXPECT_EQ((*run)["succeededCount"], 1);
  std::ifstream real(f.outside + "/real.dmg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(real), {}), "real data");
  EXPECT_TRUE(fs::exists(f.home.path("Library/Caches/Later/f")));
  auto events = f.deep_progress();
  // Four events precede the four items and one closes the run. The event before the second item
  // already carries the reason the first one failed.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_TRUE(events[1]["lastFailureReason"] == "拒绝清理符号链接路径");
}

TEST(DeepCleanCommands, TrashFailuresAndChangesBetweenItems) {
  DeepCleanFixture f;
  f.home.write("Library/Caches/One/f", "one");
  f.home.write("Library/Caches/Two/f", "two");
  Prefs prefs = default_prefs();
  auto env = plan_environment(f.ctx);
  auto plan = build_deep_clean_plan(prefs, env);
  // The ids are computed from the paths because the job is called directly here, which is what
  // allows hooks to be passed in.
  std::string one = deep_clean_item_id(f.home.path("Library/Caches/One"));
  std::string two = deep_clean_item_id(f.home.path("Library/Caches/Two"));
  RemovalHooks hooks;
  // Runs after a target has passed its checks and before it is removed. While One is at that
  // point, the only file in Two is cut from 3 bytes to 0, so Two is refused only if its size is
  // measured again when its turn comes.
  hooks.between_check_and_act = [&](const CheckedTarget& t) {
    // The hook is called with whichever target is being handled, so the path test limits the
    // change to One's turn.
    if (t.path == f.home.path("Library/Caches/One"))
      fs::resize_file(f.home.path("Library/Caches/Two/f"), 0);
  };
  auto run = run_deep_clean_job(f.ctx, env, prefs, {one, two}, hooks);
  ASSERT_TRUE(run) << run.error();
  ASSERT_EQ(run->failed_items.size(), 1u);
  EXPECT_EQ(run->failed_items[0].reason, "路径大小已变化为 0，跳过清理");

  f.home.write("Library/Caches/Three/f", "three");
  // From here on the trash object answers with this error, which the job must wrap in its own text
  // and file under "permission" and not "io".
  f.trash->error = "Permission denied";
  auto failing = run_deep_clean_job(f.ctx, plan_environment(f.ctx), prefs,
                                    {deep_clean_item_id(f.home.path("Library/Caches/Three"))});
  ASSERT_TRUE(failing);
  ASSERT_EQ(failing->failed_items.size(), 1u);
  EXPECT_EQ(failing->failed_items[0].reason,
            "移入废纸篓失败: Error during a `trash` operation: Permission denied");
  EXPECT_EQ(failing->failed_items[0].category, "permission");
}

// A protected entry inside a discovered cache folder keeps the whole folder.
TEST(DeepCleanCommands, AFolderHoldingProtectedDataIsNeverMoved) {
  DeepCleanFixture f;
  // The test sets no exclusion of its own, so the protection of tldr-pages comes from the
  // program's rules. Its parent tealdeer is what the plan lists, and it must inherit the
  // protection.
  f.home.write("Library/Caches/tealdeer/tldr-pages/p.md", "page");
  auto plan = f.plan();
  ASSERT_TRUE(plan);
  auto tealdeer = DeepCleanFixture::item(*plan, "~/Library/Caches/tealdeer");
  ASSERT_FALSE(tealdeer.is_null());
  EXPECT_TRUE(tealdeer["protected"].get<bool>());
  EXPECT_FALSE(tealdeer["defaultSelected"].get<bool>());
  EXPECT_EQ(tealdeer["reason"], "用户应用缓存通常可由应用重新生成。 已被排除路径保护。");
  // A protected item is not preselected, but a request can still name its id, so the execution has
  // to refuse it by itself.
  auto run = f.execute({tealdeer["id"]});
  ASSERT_TRUE(run);
  EXPECT_EQ((*run)["failedItems"][0]["reason"], "路径已被保护规则排除");
  EXPECT_TRUE(fs::exists(f.home.path("Library/Caches/tealdeer/tldr-pages/p.md")));
  EXPECT_TRUE(f.trash->moved().empty());
}

TEST(DeepCleanCommands, TheTrashItemEmptiesTheTrashAndNothingElse) {
  DeepCleanFixture f;
  f.home.write(".local/share/Trash/files/old.txt", "old");
  f.home.write(".local/share/Trash/files/folder/inner/x", "xx");
  f.home.write(".local/share/Trash/info/old.txt.trashinfo", "[Trash Info]");
  // Emptying must remove this link as an entry and not walk into the outside folder it points to.
  // The snapshot taken next would show any change there.
  fs::create_symlink(f.outside + "/dir", f.home.path(".local/share/Trash/files/link-out"));
  auto outside_before = test::tree_snapshot(f.outside);
  auto plan = f.plan();
  ASSERT_TRUE(plan);
  auto trash_item = DeepCleanFixture::item(*plan, "~/.local/share/Trash/files");
  ASSERT_FALSE(trash_item.is_null());
  EXPECT_EQ(trash_item["label"], "废纸篓");
  EXPECT_FALSE(trash_item["defaultSelected"].get<bool>());
  auto run = f.execute({trash_item["id"]});
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ((*run)["succeededCount"], 1) << run->dump();
  // The item's path is the Trash folder itself, yet only its entries go. The folder must still
  // exist, and the record in the neighbouring info folder is expected to stay.
  EXPECT_TRUE(fs::is_directory(f.home.path(".local/share/Trash/files")));
  EXPECT_TRUE(fs::is_empty(f.home.path(".local/share/Trash/files")));
  EXPECT_TRUE(fs::exists(f.home.path(".local/share/Trash/info/old.txt.trashinfo")));
  EXPECT_EQ(test::tree_snapshot(f.outside), outside_before);
  EXPECT_TRUE(f.trash->moved().empty());  // the Trash facility was never called
}

}  // namespace
}  // namespace pt
