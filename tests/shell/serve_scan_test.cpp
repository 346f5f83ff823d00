// The full scan through the browser server, as the page drives it: start, progress,
// the result and its three files, lookups before and after a restart, cancellation,
// the Full Disk Access gate, option exclusions against the preferences, and export.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "lib/prefs.hpp"
#include "scanner/last_scan_summary.hpp"
#include "scanner/scan_result.hpp"
#include "scanner/stored_scan_results.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::kAppData;
using test::ServeProcess;

// Runs real scans in a server process over a small temporary home and checks the events, the
// answers and the files they leave. SetUp() only lays out the home; each test calls start_server()
// itself, so it can first add files or remove a folder, and can restart on the same data. start()
// returns just the id of the scan, and the result comes later as a scan-finished event. The event
// stream should therefore be open before the scan starts, or early events could be missed.
class ServeScanTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // start_scan is refused when Library/Safari is missing, as the Full Disk Access test shows, so
    // these folders must be there before a scan can start.
    for (const char* d : {"Library/Mail", "Library/Safari", "Library/Containers"}) home_.mkdir(d);
    std::filesystem::create_directories(home_.root() + "/system");
    // This file and the two below give the three categories of the full scan: the cache file
    // system-cache, the disk image large-files and node_modules dev-data.
    home_.write("Library/Caches/com.foo/a.bin", std::string(4096, 'x'));
    // 600ull << 20 is 600 MiB. The file is sparse, so it has that size without filling the disk.
    home_.sparse("Downloads/big.iso", 600ull << 20);
    home_.age("Downloads/big.iso", 40.5);
    home_.write("Documents/p/node_modules/x.js", std::string(3000, 'x'));
  }

  // Answers a pointer so that a test can stop the server and put a new one in its place. The
  // system root is the empty folder made in SetUp(), not the machine's own.
  std::unique_ptr<ServeProcess> start_server() {
    return std::make_unique<ServeProcess>(ServeProcess::Options{
        .home = home_.home(),
        .system_root = home_.root() + "/system",
        .env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellacor-bus"}},
    });
  }

  // The file must exist, as the result of the read is used without a check.
  std::string data_file(const std::string& name) { return *read_file(home_.path(kAppData + name)); }
  bool data_file_exists(const std::string& name) {
    return std::filesystem::exists(home_.path(kAppData + name));
  }

  // Uses EXPECT checks because googletest's ASSERT macros cannot be used in a function that
  // returns a value.
  static std::string start(ServeProcess& serve, const Json& args = Json::object()) {
    Json answer = serve.invoke("start_scan", args);
    EXPECT_EQ(answer["ok"], true) << answer;
    const Json& value = answer["value"];
    EXPECT_EQ(value.size(), 1u);
    std::string id = value["scanId"];
    // The form of a random UUID: the third group begins with 4 for the version, the fourth with 8,
    // 9, a or b for the variant. The id also names the file under scan-results.
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << id;
    return id;
  }

  test::TempHome home_;
};

TEST_F(ServeScanTest, FullScanProgressResultFilesAndLookups) {
  auto serve = start_server();
  auto events = serve->open_events();
  std::string id = start(*serve);
  auto finished = events->wait_for("scan-finished");
  ASSERT_TRUE(finished);
  const Json& payload = finished->payload;
  EXPECT_EQ(payload["scanId"], id);

  // Progress: every event carries the id and the fixed keys; values only grow, except
  // the documented restart of the system-cache phase at 0.03 after the index's 0.1.
  std::vector<Json> progress;
  // Gathered after scan-finished has arrived, so the last progress event is the one with the phase
  // "done".
  for (const auto& e : events->seen())
    if (e.name == "scan-progress") progress.push_back(e.payload);
  ASSERT_GE(progress.size(), 3u);
  // Compared as text, which also fixes the order of the keys and the way the numbers are written.
  EXPECT_EQ(
      to_compact(progress.front()),
      R"({"scanId":")" + id +
          R"(","phase":"filesystem","progress":0.02,"filesScanned":0,"bytesFound":0,"currentPath":null})");
  double last = 0;
  std::string last_phase;
  for (const auto& p : progress) {
    EXPECT_EQ(p["scanId"], id);
    double value = p["progress"].get<double>();
    // Holds only for the first system-cache event straight after a filesystem one, since
    // last_phase moves on with each event. That event may lie between 0.019 and 0.041, and this is
    // the one place where the value may fall.
    if (p["phase"] == "system-cache" && last_phase == "filesystem") {
      EXPECT_NEAR(value, 0.03, 0.011);
    } else {
      EXPECT_GE(value, last) << to_compact(p);
    }
    last = value;
    last_phase = p["phase"];
  }
  // The file count is taken from the event itself, as this test does not fix it. The bytes must
  // equal the total of the finished result.
  EXPECT_EQ(to_compact(progress.back()),
            R"({"scanId":")" + id + R"(","phase":"done","progress":1.0,"filesScanned":)" +
                to_compact(progress.back()["filesScanned"]) + R"(,"bytesFound":)" +
                to_compact(payload["totalCleanable"]) + R"(,"currentPath":null})");

  // The three files.
  auto result = read_scan_result_value(payload);
  ASSERT_TRUE(result) << result.error();
  // The payload, parsed and written again, must give the stored text byte for byte, so the event
  // and both files carry the same result.
  EXPECT_EQ(data_file("last-scan.json"), write_scan_result_json(*result));
  EXPECT_EQ(data_file("scan-results/" + id + ".json"), write_scan_result_json(*result));
  EXPECT_EQ(data_file("last-scan-summary.json"),
            last_scan_summary_pretty(summarize_scan_result(*result)));
  std::vector<std::string> ids;
  for (const auto& c : payload["categories"]) ids.push_back(c["id"]);
  // The order of the categories is checked too, not just which ones are there.
  EXPECT_EQ(ids, (std::vector<std::string>{"large-files", "system-cache", "dev-data"}));

  // Lookups from memory, then from the files after a restart.
  EXPECT_EQ(serve->invoke("get_scan_results", {{"scanId", id}})["value"], payload);
  // From scan-results this id would lead to last-scan.json, which exists by now, so null shows
  // that the id is not followed as a path.
  EXPECT_EQ(serve->invoke("get_scan_results", {{"scanId", "../last-scan"}})["value"],
            Json(nullptr));
  EXPECT_EQ(serve->stop(), 0);
  serve = start_server();
  EXPECT_EQ(serve->invoke("get_scan_results", {{"scanId", id}})["value"], payload);
  // Without an id the last scan is answered.
  EXPECT_EQ(serve->invoke("get_scan_results")["value"], payload);
  EXPECT_EQ(serve->invoke("get_scan_results", {{"scanId", "../last-scan"}})["value"],
            Json(nullptr));
  EXPECT_EQ(serve->invoke("get_app_snapshot")["value"]["lastScan"],
            last_scan_summary_to_json(summarize_scan_result(*result)));
}

TEST_F(ServeScanTest, CancelDuringALargeScanWritesNothing) {
  // Enough entries that the walk is still running when the cancel arrives.
  for (int d = 0; d < 200; ++d) {
    // 200 folders with 200 empty files each make 40,000 entries.
    std::string dir = home_.path("Documents/big/d" + std::to_string(d));
    std::filesystem::create_directories(dir);
    for (int f = 0; f < 200; ++f) {
      int fd =
          ::open((dir + "/f" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
      ASSERT_GE(fd, 0);
      ::close(fd);
    }
  }
  auto serve = start_server();
  auto events = serve->open_events();
  std::string id = start(*serve);
  EXPECT_EQ(serve->invoke("cancel_scan", {{"scanId", id}}),
            Json({{"ok", true}, {"value", nullptr}}));
  // The null answer of cancel_scan does not say that the scan has stopped. The files are checked
  // only after this event, when a late write would show.
  auto cancelled = events->wait_for("scan-cancelled");
  ASSERT_TRUE(cancelled);
  const Json& p = cancelled->payload;
  std::vector<std::string> keys;
  for (auto it = p.begin(); it != p.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"scanId", "filesScanned", "bytesFound", "durationMs"}));
  EXPECT_EQ(p["scanId"], id);
  for (const auto& e : events->seen()) EXPECT_NE(e.name, "scan-finished");
  EXPECT_FALSE(data_file_exists("last-scan.json"));
  EXPECT_FALSE(data_file_exists("last-scan-summary.json"));
  // Even the folder for the results must not have been made.
  EXPECT_FALSE(data_file_exists("scan-results"));
  // Late and unknown cancels answer null too.
  EXPECT_EQ(serve->invoke("cancel_scan", {{"scanId", id}})["value"], Json(nullptr));
  EXPECT_EQ(serve->invoke("cancel_scan", {{"scanId", "nope"}})["value"], Json(nullptr));
  // A cancelled scan is not kept in memory either: its id is as unknown as one that never existed.
  EXPECT_EQ(serve->invoke("get_scan_results", {{"scanId", id}})["value"], Json(nullptr));
}

TEST_F(ServeScanTest, WithoutFullDiskAccessStartIsRefusedWithTheHint) {
  // The other two folders stay, so the hint names Safari as the only failed probe.
  std::filesystem::remove_all(home_.path("Library/Safari"));
  auto serve = start_server();
  // Null counts as no options given: the refusal is about access, not about the arguments.
  Json answer = serve->invoke("start_scan", {{"options", nullptr}});
  EXPECT_EQ(answer, Json({{"ok", false},
                          {"error",
                           "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App "
                           "后重新检测，再开始全盘扫描。"
                           "未通过探针：Safari 数据。"}}));
}

TEST_F(ServeScanTest, GivenExclusionListsOverrideThePreferencesAndTwoScansRunSideBySide) {
  Prefs prefs = default_prefs();
  // ~/Downloads holds big.iso, so whether that file is in a result tells which exclusion list was
  // used.
  prefs.excludedPaths = {"~/Downloads"};
  home_.write(kAppData + "prefs.json", to_pretty(prefs_to_json(prefs)));
  auto serve = start_server();
  auto events = serve->open_events();
  // An empty list is still a given list, so this scan excludes nothing. The next one names only
  // categories and falls back to the preferences.
  std::string unfiltered = start(*serve, {{"options", {{"excludedPaths", Json::array()}}}});
  std::string filtered = start(*serve, {{"options", {{"categories", {"large-files"}}}}});
  ASSERT_NE(unfiltered, filtered);

  std::map<std::string, Json> results;
  // Keyed by id, as the two scans may finish in either order.
  while (results.size() < 2) {
    auto e = events->wait_for("scan-finished");
    ASSERT_TRUE(e);
    results[e->payload["scanId"]] = e->payload;
  }
  auto has_big_iso = [](const Json& r) {
    for (const auto& c : r["categories"])
      for (const auto& item : c["items"])
        if (item["path"] == "~/Downloads/big.iso") return true;
    return false;
  };
  EXPECT_TRUE(has_big_iso(results[unfiltered]));
  EXPECT_FALSE(has_big_iso(results[filtered]));
  EXPECT_TRUE(data_file_exists("scan-results/" + unfiltered + ".json"));
  EXPECT_TRUE(data_file_exists("scan-results/" + filtered + ".json"));
  // Stored unfiltered, answered under the preferences' exclusions.
  EXPECT_TRUE(has_big_iso(Json::parse(data_file("scan-results/" + unfiltered + ".json"))));
  EXPECT_FALSE(has_big_iso(serve->invoke("get_scan_results", {{"scanId", unfiltered}})["value"]));
  // Finished side by side, the stored files still belong together: last-scan.json, its
  // summary and its per-scan file are of one scan, whichever finished last.
  Json last = Json::parse(data_file("last-scan.json"));
  std::string last_id = last["scanId"];
  EXPECT_TRUE(last_id == unfiltered || last_id == filtered) << last_id;
  // The two scans differ in content, so files written by turns from both would fail here or in the
  // next comparison.
  EXPECT_EQ(Json::parse(data_file("last-scan-summary.json"))["scanId"], last_id);
  EXPECT_EQ(Json::parse(data_file("scan-results/" + last_id + ".json")), last);
}

TEST_F(ServeScanTest, ExportWritesTheResultAndRefusesWithTheStepsTexts) {
  auto serve = start_server();
  auto export_to = [&](const Json& path) {
    return serve->invoke("export_scan_result", {{"outputPath", path}});
  };
  // Asked before any scan, with an empty path as well: the missing result is reported first. Once
  // a scan is there, a blank path gets its own text.
  EXPECT_EQ(export_to("")["error"], "没有可导出的扫描结果");
  auto events = serve->open_events();
  std::string id = start(*serve);
  ASSERT_TRUE(events->wait_for("scan-finished"));

  EXPECT_EQ(export_to("   ")["error"], "请选择导出路径");
  EXPECT_EQ(export_to(home_.path("out.csv"))["error"], "扫描结果只支持导出 JSON");
  // A plain file stands where the export needs a folder, so making the parent folders fails.
  home_.write("file", "x");
  EXPECT_TRUE(export_to(home_.path("file/sub/r.json"))["error"].get<std::string>().starts_with(
      "创建导出目录失败: "));
  // Here the parent exists but the target itself is a folder, so the failure comes at the writing
  // step.
  home_.mkdir("dir.json");
  EXPECT_TRUE(export_to(home_.path("dir.json"))["error"].get<std::string>().starts_with(
      "写入导出文件失败: "));

  // One path for three allowances: the extension counts in upper case, missing folders are made,
  // and blanks around the path are dropped, also from the answer.
  std::string target = home_.path("exports/new/scan.JSON");
  Json answer = export_to(" " + target + " ");
  ASSERT_EQ(answer["ok"], true) << answer;
  EXPECT_EQ(answer["value"], target);
  // The export is the stored result byte for byte.
  EXPECT_EQ(*read_file(target), data_file("scan-results/" + id + ".json"));
}

}  // namespace
}  // namespace pt
