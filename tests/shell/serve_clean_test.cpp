// The clean road through the browser server, as the page walks it: a stored scan is
// loaded, its items are cleaned into the freedesktop Trash of the fixture home, the
// events report each item and the end, and the history entry exports as a report.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "scanner/stored_scan_results.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Checks each cleanup from two sides: what the server answers and sends as events, and what is
// left on disk. The first test writes a scan made of stored_item rows, whose ids join the category
// and the absolute path; the second takes its ids from a real scan. Both then pass the ids to
// clean_into_trash and wait for the record with written_history. The event stream has to be open
// before the job starts. The tests also read and write the program's data files in their own
// process, so they and the server must resolve the same home.
CleanItem stored_item(const test::TempHome& home, const std::string& category,
                      const std::string& relative, std::uint64_t size) {
  CleanItem item;
  item.id = category + ":" + home.path(relative);
  item.name = fs::path(relative).filename().string();
  item.path = "~/" + relative;
  item.size = size;
  item.safety = Safety::safe;
  item.kind = "cache";
  item.removable = true;
  item.selected = true;
  item.rule_id = "app-cache";
  item.rule_version = "1.0.0";
  return item;
}

// Starts clean_items on `ids` into the Trash and collects that job's clean-progress
// events up to the final one.
void clean_into_trash(test::ServeProcess& serve, test::ServeEventStream& events, const Json& ids,
                      std::string& job_id, std::vector<Json>& progress) {
  // An ASSERT can only be used in a function returning void, so the results go out through the
  // parameters. A failure leaves just this function, which is why callers wrap the call in
  // ASSERT_NO_FATAL_FAILURE.
  Json started = serve.invoke("clean_items", {{"request", {{"itemIds", ids}, {"mode", "trash"}}}});
  ASSERT_EQ(started["ok"], true) << started;
  job_id = started["value"]["jobId"];
  // The empty check comes first because back() on an empty vector is undefined. Callers must pass
  // an empty vector: one that already ends in a final event would skip the loop.
  while (progress.empty() || progress.back()["phase"] != "完成") {
    auto event = events.wait_for("clean-progress");
    ASSERT_TRUE(event) << "no final clean-progress event";
    if (event->payload["jobId"] == job_id) progress.push_back(event->payload);
  }
}

// get_clean_history once it holds an entry (appended right after the final event).
Json written_history(test::ServeProcess& serve) {
  Json history;
  // Up to 500 tries with 10 ms between them, so about five seconds plus the calls. On a timeout
  // the last answer is returned, and the caller's size check fails and prints it.
  for (int i = 0; i < 500; ++i) {
    history = serve.invoke("get_clean_history");
    if (history["ok"] == true && !history["value"].empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return history;
}

TEST(ServeClean, CleansAStoredScanIntoTheTrashAndRecordsIt) {
  test::TempHome home;
  // The two files under Foo hold 10 + 5 = 15 bytes and big.bin holds 20, the same sizes the stored
  // rows state. "Missing" is listed in the scan but never created, to give one failure.
  home.write("Library/Caches/Foo/a.bin", "0123456789");
  home.write("Library/Caches/Foo/sub/b.bin", "01234");
  home.write("Downloads/big.bin", std::string(20, 'x'));
  ScanResult scan;
  scan.scan_id = "6f1c2b3a-4d5e-4f60-8a7b-9c0d1e2f3a4b";
  scan.scanned_at = "2026-05-06T08:09:10.123+00:00";
  Category caches;
  caches.id = "app-cache";
  caches.items = {stored_item(home, "app-cache", "Library/Caches/Foo", 15),
                  stored_item(home, "app-cache", "Library/Caches/Missing", 3)};
  Category large;
  large.id = "large-files";
  large.items = {stored_item(home, "large-files", "Downloads/big.bin", 20)};
  // Changes the kind alone. The rule id stays "app-cache", so the history later counts all three
  // items under one rule, while the report row shows large-file.
  large.items[0].kind = "large-file";
  scan.categories = {caches, large};
  ASSERT_TRUE(
      write_scan_result_file(*app_data_dir(), "scan-results/" + scan.scan_id + ".json", scan));

  test::ServeProcess serve({.home = home.home()});
  auto events = serve.open_events();
  // The clean request carries ids and a mode and nothing else, so the server has to know this scan
  // before the ids mean anything to it.
  Json loaded = serve.invoke("get_scan_results", {{"scanId", scan.scan_id}});
  ASSERT_EQ(loaded["ok"], true) << loaded;

  // Exactly the reverse of the stored order, so the event order checked below cannot come from the
  // request.
  Json ids = {large.items[0].id, caches.items[1].id, caches.items[0].id};
  std::string job_id;
  std::vector<Json> progress;
  ASSERT_NO_FATAL_FAILURE(clean_into_trash(serve, *events, ids, job_id, progress));
  // One event for each of the three items, the failed one included, and one final event.
  ASSERT_EQ(progress.size(), 4u);
  EXPECT_EQ(progress[0]["currentPath"], "~/Library/Caches/Foo");  // stored order, not request
  EXPECT_EQ(progress[1]["currentPath"], "~/Library/Caches/Missing");
  EXPECT_EQ(progress[2]["currentPath"], "~/Downloads/big.bin");
  // The failure belongs to Missing, the item before, and is still carried by the event for
  // big.bin.
  EXPECT_EQ(progress[2]["lastFailureReason"], "路径已不存在");
  EXPECT_EQ(progress[3]["progress"], 1.0);
  // 15 for Foo and 20 for big.bin. The 3 bytes the scan claimed for Missing are not counted as
  // cleaned.
  EXPECT_EQ(progress[3]["cleanedBytes"], 35);
  EXPECT_EQ(progress[3]["failedCount"], 1);

  std::string trash = home.path(".local/share/Trash");
  // Foo moves as one folder with its contents, under its own name. In the freedesktop layout
  // files/ holds the data and info/ a .trashinfo record with the original absolute path, which is
  // what a restore relies on.
  EXPECT_TRUE(fs::exists(trash + "/files/Foo/sub/b.bin"));
  EXPECT_TRUE(fs::exists(trash + "/files/big.bin"));
  auto info = read_file(trash + "/info/big.bin.trashinfo");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Path=" + home.path("Downloads/big.bin")), std::string::npos) << *info;
  EXPECT_FALSE(fs::exists(home.path("Library/Caches/Foo")));

  // The history entry is appended right after the final event.
  Json history = written_history(serve);
  ASSERT_EQ(history["value"].size(), 1u) << history;
  const Json& entry = history["value"][0];
  EXPECT_EQ(entry["id"], job_id);
  EXPECT_EQ(entry["kind"], "clean");
  EXPECT_EQ(entry["title"], "智能清理");
  EXPECT_EQ(entry["succeededCount"], 2);
  EXPECT_EQ(entry["failures"][0]["category"], "io");
  // The count is 3 although two items succeeded: the rule summary covers what was attempted.
  EXPECT_EQ(entry["rules"],
            Json::parse(R"([{"ruleId":"app-cache","ruleVersion":"1.0.0","itemCount":3}])"));

  std::string report = home.root() + "/out/report.txt";
  // The path is sent with a blank on each side and must come back trimmed. The out folder is not
  // created by this test, so the export has to make it.
  Json exported = serve.invoke("export_clean_history_report",
                               {{"entryId", job_id}, {"outputPath", " " + report + " "}});
  ASSERT_EQ(exported["ok"], true) << exported;
  EXPECT_EQ(exported["value"], report);
  auto text = read_file(report);
  ASSERT_TRUE(text);
  EXPECT_NE(
      text->find(
          "- big.bin | 20 bytes | safe | large-file | rule=app-cache@1.0.0 | ~/Downloads/big.bin"),
      std::string::npos)
      << *text;
  EXPECT_EQ(serve.stop(), 0);
}

// The whole road after a real scan: start_scan on a fixture home that grants Full Disk
// Access, then clean what it found.
TEST(ServeClean, CleansWhatARealScanFound) {
  test::TempHome home;
  for (const char* probe : {"Library/Mail", "Library/Safari", "Library/Containers"})
    home.mkdir(probe);
  home.write("Library/Caches/com.example.tool/blob.bin", std::string(5000, 'x'));
  home.write("Library/Caches/org.example.other/data/part", std::string(700, 'y'));
  test::ServeProcess serve({.home = home.home(), .system_root = home.root() + "/sys"});
  auto events = serve.open_events();
  Json scan = serve.invoke("start_scan");
  ASSERT_EQ(scan["ok"], true) << scan;
  // The results are taken from this event and not from the answer to start_scan, which the test
  // only checks for success.
  auto finished = events->wait_for("scan-finished");
  ASSERT_TRUE(finished);
  Json ids = Json::array();
  // Keeps the rows under ~/Library/Caches/, whatever category they are in; rfind with position 0
  // matches at the start of the path or not at all. Two folders were written there, so two ids are
  // expected.
  for (const auto& category : finished->payload["categories"])
    for (const auto& item : category["items"])
      if (item["path"].get<std::string>().rfind("~/Library/Caches/", 0) == 0)
        ids.push_back(item["id"]);
  ASSERT_EQ(ids.size(), 2u) << finished->payload;

  std::string job_id;
  std::vector<Json> progress;
  ASSERT_NO_FATAL_FAILURE(clean_into_trash(serve, *events, ids, job_id, progress));
  ASSERT_EQ(progress.size(), 3u);
  // 5000 + 700, the lengths of the files and not the disk blocks they take up.
  EXPECT_EQ(progress[2]["cleanedBytes"], 5700);
  EXPECT_EQ(progress[2]["failedCount"], 0);

  std::string trash = home.path(".local/share/Trash");
  EXPECT_TRUE(fs::exists(trash + "/files/com.example.tool/blob.bin"));
  EXPECT_TRUE(fs::exists(trash + "/files/org.example.other/data/part"));
  auto info = read_file(trash + "/info/com.example.tool.trashinfo");
  ASSERT_TRUE(info);
  EXPECT_NE(info->find("Path=" + home.path("Library/Caches/com.example.tool")), std::string::npos);

  Json history = written_history(serve);
  ASSERT_EQ(history["value"].size(), 1u) << history;
  EXPECT_EQ(history["value"][0]["kind"], "clean");
  EXPECT_EQ(history["value"][0]["freedBytes"], 5700);

  // A reload or Refresh no longer offers what was cleaned, held or stored.
  auto offered = [&](const Json& result) {
    // Gathers those cleaned ids that a result still lists, so an empty vector means none is
    // offered again.
    std::vector<std::string> found;
    for (const auto& category : result["categories"])
      for (const auto& item : category["items"])
        for (const auto& id : ids)
          if (item["id"] == id) found.push_back(id);
    return found;
  };
  Json reloaded = serve.invoke("get_scan_results");
  ASSERT_EQ(reloaded["ok"], true) << reloaded;
  EXPECT_TRUE(offered(reloaded["value"]).empty()) << reloaded;
  // Read from disk by the test itself, so it shows that the stored copy was updated and not just
  // what the server holds in memory.
  auto stored = load_last_scan();
  ASSERT_TRUE(stored);
  EXPECT_TRUE(offered(scan_result_to_json(*stored)).empty());
  // The same scan is stored a second time under its id. A cleanup has to update both copies, and
  // the summary's total as well, or a later load would depend on which one it reads.
  auto per_scan = load_stored_scan_result(stored->scan_id);
  ASSERT_TRUE(per_scan);
  EXPECT_EQ(scan_result_to_json(*per_scan), scan_result_to_json(*stored));
  auto summary = load_last_scan_summary();
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->total_cleanable, stored->total_cleanable);
  std::string report = home.root() + "/report.txt";
  Json exported =
      serve.invoke("export_clean_history_report", {{"entryId", job_id}, {"outputPath", report}});
  ASSERT_EQ(exported["ok"], true) << exported;
  EXPECT_TRUE(fs::exists(report));
  EXPECT_EQ(serve.stop(), 0);
}

}  // namespace
}  // namespace pt
