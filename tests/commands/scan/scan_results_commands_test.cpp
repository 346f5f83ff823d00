// get_scan_results, export_scan_result and the exclusion filter they share.
#include <gtest/gtest.h>

#include "commands/command_handlers.hpp"
#include "commands/shell/app_snapshot.hpp"
#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "scanner/stored_scan_results.hpp"
#include "support/command_context.hpp"
#include "support/scan_result_fixture.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

using test::call_command;

// Starts from the defaults so that only the two exclusion lists differ. ASSERT_TRUE returns from
// this helper alone, so after a failed save the calling test is marked as failed but still runs
// on.
void save_exclusions(std::vector<std::string> paths, std::vector<std::string> apps = {}) {
  Prefs prefs = default_prefs();
  prefs.excludedPaths = std::move(paths);
  prefs.excludedApps = std::move(apps);
  ASSERT_TRUE(save_prefs(prefs, nullptr));
}

// Flattens the answer in category order and then item order, so a comparison with the returned
// list checks the order as well as the paths.
std::vector<std::string> item_paths(const Json& result) {
  std::vector<std::string> out;
  for (const auto& c : result["categories"])
    for (const auto& item : c["items"]) out.push_back(item["path"].get<std::string>());
  return out;
}

TEST(ApplyScanExclusions, DropsExcludedItemsAndEmptiedCategoriesAndRecomputes) {
  test::TempHome home;
  auto result = test::sample_scan_result("s");
  // The folder name begins with the excluded "Downloads", so a plain text prefix test would drop
  // this item too. It has to survive.
  result.categories[0].items.push_back(
      test::sample_item("system-cache", "DownloadsOld/keep", 40, true));
  // Pictures/a.jpg matches neither exclusion below, so only a rule about the category itself can
  // remove it.
  Category photos{.id = "photos", .label = "照片"};
  photos.items = {test::sample_item("photos", "Pictures/a.jpg", 5, true)};
  result.categories.push_back(photos);
  // The items added above leave the sample's totals stale. They are brought up to date here so
  // that the filter starts from a consistent result.
  test::recompute_totals(result);

  Prefs prefs = default_prefs();
  // The blanks around the path are deliberate: the entry must be trimmed and its "~" understood
  // before it can match anything.
  prefs.excludedPaths = {" ~/Downloads "};
  prefs.excludedApps = {"bar"};
  // The filter changes the result in place and returns its new cleanable total. With com.bar
  // dropped by the app entry, 1000 for com.foo plus 40 for DownloadsOld/keep gives 1040.
  EXPECT_EQ(apply_scan_exclusions(result, prefs), 1040u);
  ASSERT_EQ(result.categories.size(), 1u);  // large-files emptied, photos always dropped
  const auto& cache = result.categories[0];
  EXPECT_EQ(cache.count, 2u);
  EXPECT_EQ(cache.size, 1040u);
  EXPECT_EQ(cache.total_size, 1040u);
  EXPECT_EQ(cache.selected_size, 1040u);
  EXPECT_EQ(cache.items[1].path, "~/DownloadsOld/keep");  // component compare
  EXPECT_EQ(result.total_cleanable, 1040u);

  // This second call works on the already filtered result. "~" covers the whole home folder, so
  // the two items left go, their category goes with them and the total falls to 0.
  prefs.excludedPaths = {"~"};
  EXPECT_EQ(apply_scan_exclusions(result, prefs), 0u);
  EXPECT_TRUE(result.categories.empty());
}

TEST(GetScanResults, AnswersFromTheMapThenFromTheFilesFiltered) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  // Having no scan at all is an ordinary answer, JSON null, and not an error.
  EXPECT_EQ(call_command(ctx, cmd_get_scan_results, "get_scan_results").value(), Json(nullptr));

  auto result = test::sample_scan_result("a1b2");
  write_finished_scan_files(result);
  save_exclusions({"~/Downloads"});

  // A fresh process: nothing in memory, so last-scan.json answers and is kept.
  auto latest = call_command(ctx, cmd_get_scan_results, "get_scan_results").value();
  EXPECT_EQ(latest["scanId"], "a1b2");
  EXPECT_EQ(item_paths(latest),
            (std::vector<std::string>{"~/Library/Caches/com.foo", "~/Library/Caches/com.bar"}));
  EXPECT_EQ(latest["totalCleanable"], 1000);
  // Filtering has to work on a copy. If the map kept the filtered result, lifting an exclusion
  // later could not bring its items back into the answers.
  auto kept = find_scan_result(*ctx.state->scan_results, std::string("a1b2"));
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, result);  // stored unfiltered

  auto by_id =
      call_command(ctx, cmd_get_scan_results, "get_scan_results", {{"scanId", "a1b2"}}).value();
  // The scan is now in the map, and asking for it by id must pass through the same filter as
  // asking for the latest.
  EXPECT_EQ(by_id, latest);
  // The file on disk still holds the excluded item.
  EXPECT_EQ(load_stored_scan_result("a1b2")->categories.size(), 2u);

  // last-scan.json exists by now, so null for "../last-scan" shows that an id is not followed as a
  // path. Ids with dots or slashes answer just like an unknown one.
  for (const char* id : {"../last-scan", "a.b", "a/b", "missing-id"}) {
    EXPECT_EQ(call_command(ctx, cmd_get_scan_results, "get_scan_results", {{"scanId", id}}).value(),
              Json(nullptr))
        << id;
  }
}

TEST(GetScanResults, WithoutIdTakesTheLatestScanInMemory) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  // Nothing is written to disk in this test, so the answer can only come from the map, where the
  // scan of 09:00 must win over that of 08:00.
  store_scan_result(*ctx.state->scan_results,
                    test::sample_scan_result("old", "2026-05-06T08:00:00+00:00"));
  store_scan_result(*ctx.state->scan_results,
                    test::sample_scan_result("new", "2026-05-06T09:00:00+00:00"));
  EXPECT_EQ(call_command(ctx, cmd_get_scan_results, "get_scan_results").value()["scanId"], "new");
}

// The steps are: read the arguments, find the result, trim and check the path, check the
// extension, create the folder, write the file. Each later case passes the earlier steps, so its
// error can only come from the step it aims at.
TEST(ExportScanResult, ErrorsComeInTheOrderOfTheSteps) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  auto call = [&](Json args) {
    return call_command(ctx, cmd_export_scan_result, "export_scan_result", args);
  };

  // No result anywhere wins over an empty path.
  EXPECT_EQ(call({{"outputPath", ""}}).error(), "没有可导出的扫描结果");
  // A missing key is found while the arguments are read, so it is reported even though there is
  // still no result to export.
  EXPECT_EQ(call(Json::object()).error(),
            "invalid args `outputPath` for command `export_scan_result`: command "
            "export_scan_result missing "
            "required key outputPath");

  write_finished_scan_files(test::sample_scan_result("e1"));
  // U+3000, the ideographic space, counts as blank too, so this path is empty once trimmed.
  EXPECT_EQ(call({{"outputPath", " \u3000 "}}).error(), "请选择导出路径");
  // Only the ending of the last path component counts: ".json" in a folder name or before ".bak"
  // does not help. "x." is refused as well, while a name with no dot at all is accepted in the
  // next test.
  for (const char* bad : {"x.csv", "x.html", "dir.json/x.", "a.json.bak"}) {
    EXPECT_EQ(call({{"outputPath", home.path(bad)}}).error(), "扫描结果只支持导出 JSON") << bad;
  }
  EXPECT_EQ(call({{"scanId", "../last-scan"}, {"outputPath", home.path("x.json")}}).error(),
            "没有可导出的扫描结果");

  // A regular file in the middle of the path makes creating the folder fail for every user, which
  // a test built on permissions would not do for root.
  home.write("blocker", "a file where a folder should be");
  auto dir_error = call({{"outputPath", home.path("blocker/sub/r.json")}});
  ASSERT_FALSE(dir_error);
  EXPECT_TRUE(dir_error.error().starts_with("创建导出目录失败: ")) << dir_error.error();
  // The name and its parent folder are fine here, so only the write can fail, because a folder
  // already has that name.
  home.mkdir("taken.json");
  auto write_error = call({{"outputPath", home.path("taken.json")}});
  ASSERT_FALSE(write_error);
  EXPECT_TRUE(write_error.error().starts_with("写入导出文件失败: ")) << write_error.error();
}

TEST(ExportScanResult, WritesTheFilteredResultUnderExactlyTheTrimmedName) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  auto result = test::sample_scan_result("e2");
  write_finished_scan_files(result);
  save_exclusions({"~/Downloads"});

  // The extension check ignores case, lets names without an extension through, and takes ".json"
  // as such a name or as JSON. No name gets a suffix added, and the missing folders of "new/sub"
  // are created.
  for (const char* name : {"out.JSON", "out", ".json", "new/sub/r.json"}) {
    std::string target = home.path(std::string("exports/") + name);
    auto answer = call_command(ctx, cmd_export_scan_result, "export_scan_result",
                               {{"scanId", "e2"}, {"outputPath", "  " + target + "\n"}});
    ASSERT_TRUE(answer) << name << ": " << answer.error();
    // The answer is the path really written, without the blanks and the newline put around it
    // above.
    EXPECT_EQ(*answer, Json(target));
    auto text = read_file(target);
    ASSERT_TRUE(text) << name;
    auto exported = read_scan_result(*text);
    ASSERT_TRUE(exported);
    EXPECT_EQ(exported->categories.size(), 1u);  // large-files excluded by the preferences
    // The file ends with the closing brace, with no newline after it.
    EXPECT_EQ(text->back(), '}');
  }
  auto log = read_file(
      log_file_for_date(format_local(std::chrono::system_clock::now(), "%Y-%m-%d")).value());
  ASSERT_TRUE(log);
  // This is the entry of the first name in the loop. It holds the byte length of the trimmed path,
  // not the path itself, so the two leading blanks and the newline are not counted.
  std::string expected_context = "{\"format\":\"json\",\"outputPathBytes\":" +
                                 std::to_string(home.path("exports/out.JSON").size()) +
                                 ",\"scanId\":\"e2\"}";
  EXPECT_NE(log->find("Scan result exported | " + expected_context), std::string::npos) << *log;
}

TEST(SnapshotLastScan, FiltersLastScanAndFallsBackToTheStoredSummary) {
  test::TempHome home;
  auto ctx = test::make_command_context();
  EXPECT_FALSE(snapshot_last_scan(ctx).has_value());

  auto result = test::sample_scan_result("h1");
  write_finished_scan_files(result);
  save_exclusions({"~/Downloads"});
  auto summary = snapshot_last_scan(ctx);
  ASSERT_TRUE(summary);
  EXPECT_EQ(summary->total_cleanable, 1000u);
  EXPECT_EQ(summary->category_summaries.size(), 1u);
  // Taking a snapshot also saves the filtered summary over the one written with the scan. That
  // saved copy is what the fallback below returns.
  EXPECT_EQ(load_last_scan_summary(), summary);  // rewritten under the current exclusions

  // A damaged last-scan.json: the stored summary answers as it is.
  ASSERT_TRUE(write_file_atomic(app_data_file("last-scan.json").value(), "{\"scanId\":"));
  EXPECT_EQ(snapshot_last_scan(ctx), summary);
  // The command must reach the same fallback, so its lastScan equals the stored summary in JSON
  // form.
  auto snap = call_command(ctx, cmd_get_app_snapshot, "get_app_snapshot").value();
  EXPECT_EQ(snap["lastScan"], last_scan_summary_to_json(*summary));
}

}  // namespace
}  // namespace pt
