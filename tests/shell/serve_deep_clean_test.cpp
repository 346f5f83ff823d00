// The one-click cleanup through the browser server, as the page walks it: a fixture
// home with caches, logs, an installer, an old tool version, a leftover, protected
// data inside a cache and Trash entries; the plan, its execution into the
// freedesktop Trash with progress events and a history entry, the refusals.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <thread>

#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "support/tree_snapshot.hpp"
#include "util/ids.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Works out for itself which ids, sums and file moves a cleanup should give, and compares them
// with the server's JSON and the folder tree. An item's id is a fixed prefix and the 64-bit FNV-1a
// hash of its absolute path in hex, so a test can name an item without having a plan. Each test
// builds its own OneClickHome and starts a server on it; the first two then ask for a plan, look
// rows up through items_by_display and send ids back for execution. Snapshots of the home before
// and after show what a run touched.
std::string item_id(const std::string& path) {
  return "deep-clean-" + hex16(fnv1a_64(path));
}

struct OneClickHome {
  test::TempHome home;
  // Has to stay below home, since members are initialised in the order they are declared and this
  // one reads it.
  std::string system_root = home.root() + "/sys";

  OneClickHome() {
    for (const char* probe : {"Library/Mail", "Library/Safari", "Library/Containers"})
      home.mkdir(probe);
    home.write("Library/Caches/SomeApp/blob.bin", std::string(6000, 'c'));
    home.write("Library/Caches/pip/http/wheel", std::string(3000, 'p'));
    // This folder lies in the caches like SomeApp but holds data a protection rule covers. The
    // plan has to show it as protected and not selected.
    home.write("Library/Caches/tealdeer/tldr-pages/pages/tar.md", "tar");
    home.write("Library/Logs/app.log", std::string(100, 'l'));
    home.write("Downloads/Setup.dmg", std::string(2000, 'd'));
    // Only 1.0.9 is expected in the plan, so the two newest versions are kept. The numbers matter:
    // compared as text, "1.0.10" sorts before "1.0.9" and the wrong folder would be listed.
    for (const char* v : {"1.0.9", "1.0.10", "2.0.0"})
      home.write(std::string(".local/share/claude/versions/") + v + "/bin", "runtime");
    home.write("Library/Application Support/com.acme.gone/state.db", std::string(500, 's'));
    // Comes after the write because writing state.db gives the folder a fresh time, and the
    // fixture needs this leftover to look old.
    home.age("Library/Application Support/com.acme.gone", 40);
    home.write(".local/share/Trash/files/old-note.txt", "old");
    home.write(".local/share/Trash/files/old-folder/inner/x.bin", "xx");
    home.write(".local/share/Trash/info/old-note.txt.trashinfo",
               "[Trash Info]\nPath=/somewhere/old-note.txt\n");
    // The Trash now holds three cases: a file with its record, a folder without one, and this
    // record without a file. Emptying treats the last one differently from the first.
    home.write(".local/share/Trash/info/stray.trashinfo", "[Trash Info]\nPath=/elsewhere\n");
    // The path is relative to the home folder, which lies directly below the root, so this creates
    // the folder that system_root names.
    home.mkdir("../sys");
  }
};

std::map<std::string, Json> items_by_display(const Json& plan) {
  std::map<std::string, Json> out;
  // A display path that occurs twice would overwrite the earlier row. Comparing the map's size
  // with the plan's itemCount, as the first test does, brings such a duplicate to light.
  for (const auto& group : plan["groups"])
    for (const auto& item : group["items"]) out[item["displayPath"]] = item;
  return out;
}

// Everything under the home folder except the program's own files (logs, history).
std::map<std::string, std::string> home_snapshot(const test::TempHome& home) {
  auto all = test::tree_snapshot(home.home());
  // The server writes there while it works, so without this step two snapshots could differ
  // although the cleanup touched nothing.
  std::erase_if(all, [](const auto& entry) {
    return entry.first.starts_with("Library/Application Support/com.varlo.pellacor");
  });
  return all;
}

Json history(test::ServeProcess& serve, std::size_t at_least) {
  Json answer;
  // Waits about five seconds at most for at_least entries. After that the last answer is returned
  // as it is, and the caller's count check reports the shortfall.
  for (int i = 0; i < 500; ++i) {
    answer = serve.invoke("get_clean_history");
    if (answer["ok"] == true && answer["value"].size() >= at_least) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return answer["value"];
}

TEST(ServeDeepClean, PlanThenExecuteTheSelection) {
  OneClickHome f;
  test::ServeProcess serve({.home = f.home.home(), .system_root = f.system_root});
  auto events = serve.open_events();

  Json planned = serve.invoke("plan_deep_clean");
  ASSERT_EQ(planned["ok"], true) << planned;
  const Json& plan = planned["value"];
  std::vector<std::string> group_ids;
  for (const auto& g : plan["groups"]) group_ids.push_back(g["id"]);
  EXPECT_EQ(group_ids, (std::vector<std::string>{"user-essentials", "app-cache", "developer-tools",
                                                 "app-leftovers", "installer-cache", "trash"}));
  auto items = items_by_display(plan);
  struct Expected {
    std::string display;
    std::string label;
    std::string group;
    std::string confidence;
    bool selected;
    bool is_protected;
  } expected[] = {
      {"~/Library/Logs", "用户日志", "user-essentials", "high", true, false},
      {"~/Library/Caches/SomeApp", "SomeApp", "app-cache", "low", true, false},
      {"~/Library/Caches/tealdeer", "tealdeer", "app-cache", "low", false, true},
      {"~/Library/Caches/pip", "Python pip 缓存", "developer-tools", "high", true, false},
      {"~/.local/share/claude/versions/1.0.9", "Claude Code old version · 1.0.9", "developer-tools",
       "high", true, false},
      {"~/Library/Application Support/com.acme.gone", "卸载残留 · com.acme.gone", "app-leftovers",
       "medium", false, false},
      {"~/Downloads/Setup.dmg", "Setup.dmg", "installer-cache", "medium", false, false},
      {"~/.local/share/Trash/files", "废纸篓", "trash", "high", false, false},
  };
  // With the lookup of every expected row below, the equal count makes this an exact match:
  // nothing else, such as versions 1.0.10 or 2.0.0, may be in the plan.
  EXPECT_EQ(items.size(), std::size(expected)) << plan;
  for (const auto& e : expected) {
    // Has to stop the test here: operator[] on the next line would quietly insert an empty row for
    // a missing path.
    ASSERT_TRUE(items.contains(e.display)) << e.display << "\n" << plan;
    const Json& item = items[e.display];
    // substr(2) drops the "~/", so the id and the path are checked against the absolute path in
    // the fixture.
    EXPECT_EQ(item["id"], item_id(f.home.path(e.display.substr(2)))) << e.display;
    EXPECT_EQ(item["path"], f.home.path(e.display.substr(2)));
    EXPECT_EQ(item["label"], e.label);
    EXPECT_EQ(item["groupId"], e.group);
    EXPECT_EQ(item["confidence"], e.confidence) << e.display;
    EXPECT_EQ(item["defaultSelected"], e.selected) << e.display;
    EXPECT_EQ(item["protected"], e.is_protected) << e.display;
    EXPECT_GT(item["sizeBytes"].get<std::uint64_t>(), 0u);
    EXPECT_EQ(item["ruleVersion"], "1.0.0");
    EXPECT_TRUE(item["meta"].is_object());
  }
  // Adds the sums up again from the rows, so that each group's totals and the plan's own have to
  // agree with the items listed. Unselected and protected rows count towards the total but not
  // towards the selected bytes.
  std::uint64_t total = 0, selected = 0, selected_count = 0;
  for (const auto& g : plan["groups"]) {
    std::uint64_t g_total = 0, g_selected = 0;
    for (const auto& i : g["items"]) {
      g_total += i["sizeBytes"].get<std::uint64_t>();
      if (i["defaultSelected"] == true) g_selected += i["sizeBytes"].get<std::uint64_t>();
      if (i["defaultSelected"] == true) ++selected_count;
    }
    EXPECT_EQ(g["totalBytes"], g_total);
    EXPECT_EQ(g["selectedBytes"], g_selected);
    total += g_total;
    selected += g_selected;
  }
  EXPECT_EQ(plan["totalBytes"], total);
  EXPECT_EQ(plan["selectedBytes"], selected);
  EXPECT_EQ(plan["itemCount"], items.size());
  EXPECT_EQ(plan["selectedCount"], selected_count);

  // The page sends what it shows selected.
  Json ids = Json::array();
  for (const auto& g : plan["groups"])
    for (const auto& i : g["items"])
      if (i["defaultSelected"] == true) ids.push_back(i["id"]);
  // The logs, SomeApp, pip and version 1.0.9, the four rows marked selected in the table above.
  ASSERT_EQ(ids.size(), 4u);
  Json done = serve.invoke("execute_deep_clean_plan", {{"request", {{"selectedItemIds", ids}}}});
  ASSERT_EQ(done["ok"], true) << done;
  const Json& result = done["value"];
  EXPECT_EQ(result["succeededCount"], 4) << result;
  EXPECT_EQ(result["failedCount"], 0);
  std::string job_id = result["jobId"];

  std::vector<Json> progress;
  // The answer with the final counts is already here, so the events are read after the run has
  // ended; the stream was opened earlier for that reason. Just one job has run, so a different job
  // id is an error and is not skipped.
  while (progress.empty() || progress.back()["phase"] != "完成") {
    auto event = events->wait_for("deep-clean-progress");
    ASSERT_TRUE(event) << "no final deep-clean-progress event";
    EXPECT_EQ(event->payload["jobId"], job_id);
    progress.push_back(event->payload);
  }
  // Four moves and the final event. The moves must be reported in the same order as removedItems
  // in the answer.
  ASSERT_EQ(progress.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(progress[i]["phase"], "移动到废纸篓");
    EXPECT_EQ(progress[i]["currentPath"], result["removedItems"][i]["path"]);
  }
  EXPECT_EQ(progress[4]["cleanedBytes"], result["cleanedBytes"]);

  std::string trash = f.home.path(".local/share/Trash");
  // Each folder arrives in the Trash under its last name alone: ~/Library/Logs becomes files/Logs
  // and versions/1.0.9 becomes files/1.0.9.
  for (const char* moved : {"Logs/app.log", "SomeApp/blob.bin", "pip/http/wheel", "1.0.9/bin"})
    EXPECT_TRUE(fs::exists(trash + "/files/" + moved)) << moved;
  EXPECT_TRUE(fs::exists(trash + "/info/SomeApp.trashinfo"));
  EXPECT_FALSE(fs::exists(f.home.path("Library/Caches/SomeApp")));
  // Neither this folder nor the installer was selected, so a plan that lists an item must not be
  // enough to move it.
  EXPECT_TRUE(fs::exists(f.home.path("Library/Caches/tealdeer/tldr-pages/pages/tar.md")));
  EXPECT_TRUE(fs::exists(f.home.path("Downloads/Setup.dmg")));

  Json entries = history(serve, 1);
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0]["id"], job_id);
  EXPECT_EQ(entries[0]["kind"], "deep-clean");
  EXPECT_EQ(entries[0]["title"], "一键清理");
  EXPECT_EQ(entries[0]["itemCount"], 4);
  EXPECT_EQ(entries[0]["freedBytes"], result["cleanedBytes"]);
  EXPECT_EQ(serve.stop(), 0);
}

TEST(ServeDeepClean, RefusalsProtectionAndEmptyingTheTrash) {
  OneClickHome f;
  test::ServeProcess serve({.home = f.home.home(), .system_root = f.system_root});
  auto events = serve.open_events();
  Json planned = serve.invoke("plan_deep_clean");
  ASSERT_EQ(planned["ok"], true) << planned;
  auto items = items_by_display(planned["value"]);

  // One unknown id: the whole request is refused; nothing moves, nothing is sent.
  auto before = home_snapshot(f.home);
  // The valid id comes first on purpose. If ids were handled one by one, SomeApp would be gone
  // before the unknown one was noticed, so all of them have to be checked before the first move.
  Json refused = serve.invoke(
      "execute_deep_clean_plan",
      {{"request",
        {{"selectedItemIds",
          {items["~/Library/Caches/SomeApp"]["id"], "deep-clean-0000000000000000"}}}}});
  EXPECT_EQ(refused["ok"], false);
  EXPECT_EQ(refused["error"], "清理计划包含未知项目: deep-clean-0000000000000000");
  EXPECT_EQ(home_snapshot(f.home), before);

  // The folder holding protected data stays where it is.
  Json protected_run = serve.invoke(
      "execute_deep_clean_plan",
      {{"request", {{"selectedItemIds", {items["~/Library/Caches/tealdeer"]["id"]}}}}});
  // The request as a whole succeeds, unlike the one with the unknown id. Protection is reported
  // for the single item, as a reason in failedItems.
  ASSERT_EQ(protected_run["ok"], true) << protected_run;
  EXPECT_EQ(protected_run["value"]["failedItems"][0]["reason"], "路径已被保护规则排除");
  EXPECT_EQ(home_snapshot(f.home), before);
  // Its events are the first this server sent: the refused request sent none.
  auto first = events->wait_for("deep-clean-progress");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->payload["jobId"], protected_run["value"]["jobId"]);

  // Emptying the Trash: its entries and their records go, the folder and everything
  // else stay.
  Json emptied = serve.invoke(
      "execute_deep_clean_plan",
      {{"request", {{"selectedItemIds", {items["~/.local/share/Trash/files"]["id"]}}}}});
  ASSERT_EQ(emptied["ok"], true) << emptied;
  EXPECT_EQ(emptied["value"]["succeededCount"], 1) << emptied;
  auto after = home_snapshot(f.home);
  auto expected = before;
  // Derives the expected tree from the earlier snapshot. The slash at the end of the prefix spares
  // the files folder itself, and the one record removed belongs to old-note.txt, whose file goes
  // too.
  std::erase_if(expected, [](const auto& entry) {
    return entry.first.starts_with(".local/share/Trash/files/") ||
           entry.first == ".local/share/Trash/info/old-note.txt.trashinfo";
  });
  // Makes sure the stray record was there to begin with; otherwise the comparison below would hold
  // without showing that it was kept.
  ASSERT_TRUE(expected.contains(".local/share/Trash/info/stray.trashinfo"));
  EXPECT_EQ(after, expected);
  EXPECT_TRUE(fs::is_directory(f.home.path(".local/share/Trash/files")));
  EXPECT_EQ(serve.stop(), 0);
}

TEST(ServeDeepClean, WithoutFullDiskAccessBothCommandsRefuse) {
  OneClickHome f;
  // fs::remove deletes a folder only when it is empty, as this probe is. The other two probes
  // stay, so a single failed one must be enough to refuse, and the message names it.
  fs::remove(f.home.path("Library/Mail"));
  test::ServeProcess serve({.home = f.home.home(), .system_root = f.system_root});
  Json planned = serve.invoke("plan_deep_clean");
  EXPECT_EQ(planned["ok"], false);
  EXPECT_EQ(planned["error"],
            "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App 后重新检测，"
            "再生成一键清理计划。未通过探针：Mail 数据。");
  // No plan exists to take an id from, so it is computed from the path. The expected error is
  // about disk access and not about an unknown item, so access has to be checked before the ids.
  Json executed = serve.invoke(
      "execute_deep_clean_plan",
      {{"request", {{"selectedItemIds", {item_id(f.home.path("Library/Caches/SomeApp"))}}}}});
  EXPECT_EQ(executed["ok"], false);
  EXPECT_EQ(executed["error"],
            "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App 后重新检测，"
            "再执行一键清理。未通过探针：Mail 数据。");
  EXPECT_TRUE(fs::exists(f.home.path("Library/Caches/SomeApp/blob.bin")));
  EXPECT_EQ(serve.stop(), 0);
}

}  // namespace
}  // namespace pt
