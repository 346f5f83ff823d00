/*
 * Checks how finished scans are written to the app data folder and found again. One write call
 * produces last-scan.json, a per-scan copy under scan-results and a smaller summary; the load
 * functions turn them back into values and answer with nothing when a file is missing or damaged.
 * The per-scan copy depends on last-scan.json being written, while the summary does not. Lookups
 * go through the in-memory store first and then to these files. Tests that touch the files set up
 * a TempHome before anything else, because paths are resolved at the time of each call.
 */
#include "scanner/stored_scan_results.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "lib/log_files.hpp"
#include "scanner/scan_lookup.hpp"
#include "support/scan_result_fixture.hpp"
#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// Resolves the path on each call instead of keeping it, so it has to be called after the test's
// TempHome is made.
std::string data_file(const std::string& name) {
  return app_data_file(name).value();
}

TEST(StoredScanResults, FinishedScanWritesThreeFiles) {
  test::TempHome home;
  auto result = test::sample_scan_result("0b7f3c1e-1111-4222-8333-444455556666");
  write_finished_scan_files(result);

  auto last = read_file(data_file("last-scan.json"));
  auto per_scan = read_file(data_file("scan-results/0b7f3c1e-1111-4222-8333-444455556666.json"));
  auto summary = read_file(data_file("last-scan-summary.json"));
  ASSERT_TRUE(last && per_scan && summary);
  // Both files hold the same bytes, so either one can be read back as the full result.
  EXPECT_EQ(*last, *per_scan);
  EXPECT_EQ(*last, write_scan_result_json(result));
  // The text ends with the closing brace, without a newline after it.
  EXPECT_EQ(last->back(), '}');
  EXPECT_EQ(*summary, last_scan_summary_pretty(summarize_scan_result(result)));
  EXPECT_EQ(load_last_scan(), result);
  EXPECT_EQ(load_stored_scan_result(result.scan_id), result);
  EXPECT_EQ(load_last_scan_summary(), summarize_scan_result(result));
}

// In the first category the size of 1500 and the selected size of 1000 differ on purpose, so a
// summary that swapped the two fields would fail.
TEST(StoredScanResults, SummaryKeepsCategoryFiguresInOrder) {
  auto result = test::sample_scan_result("id-1");
  auto summary = summarize_scan_result(result);
  ASSERT_EQ(summary.category_summaries.size(), 2u);
  EXPECT_EQ(summary.category_summaries[0].id, "system-cache");
  EXPECT_EQ(summary.category_summaries[0].size, 1500u);
  EXPECT_EQ(summary.category_summaries[0].selected_size, 1000u);
  EXPECT_EQ(summary.category_summaries[0].count, 2u);
  EXPECT_EQ(summary.category_summaries[1].safety, Safety::careful);
  EXPECT_EQ(summary.total_cleanable, 1700u);
  EXPECT_EQ(summary.permission_diagnostics, result.permission_diagnostics);
}

TEST(StoredScanResults, UnwritableLastScanSkipsThePerScanFileButNotTheSummary) {
  test::TempHome home;
  // A folder where last-scan.json should go makes its write fail.
  ASSERT_TRUE(create_dirs(data_file("last-scan.json")));
  auto result = test::sample_scan_result("abc");
  write_finished_scan_files(result);
  struct stat st {};
  // A non-zero answer from stat means that the per-scan file is not there.
  EXPECT_NE(::stat(data_file("scan-results/abc.json").c_str(), &st), 0);
  EXPECT_TRUE(load_last_scan_summary().has_value());
  // The per-scan copy written beside it was dropped whole, leaving nothing behind.
  if (std::filesystem::path dir = data_file("scan-results"); std::filesystem::exists(dir)) {
    // Whether the folder itself gets made is left open; any entry in it, a temporary file
    // included, fails the test.
    EXPECT_TRUE(std::filesystem::is_empty(dir));
  }
}

// Scans finishing at once in one process: the store's lock keeps each scan's three files
// together, so last-scan.json and the summary always name the same scan, and every
// per-scan file is its own scan's text.
TEST(StoredScanResults, ScansFinishingAtOnceNeverMixTheirFiles) {
  test::TempHome home;
  constexpr int kScans = 6;
  std::vector<ScanResult> results;
  for (int i = 0; i < kScans; ++i) {
    auto result = test::sample_scan_result("scan-" + std::to_string(i));
    // Every scan gets its own figures, for example 103 ms and a first item of 1003 bytes for
    // scan-3, so files mixed from two scans cannot compare equal by chance. The totals are worked
    // out again because the item size changed.
    result.duration_ms = 100 + static_cast<std::uint64_t>(i);
    result.categories[0].items[0].size = 1000 + static_cast<std::uint64_t>(i);
    test::recompute_totals(result);
    results.push_back(result);
  }
  // From the second round on, the writers replace files that already exist, so both creating and
  // overwriting are covered.
  for (int round = 0; round < 5; ++round) {
    std::vector<std::thread> writers;
    // The threads hold references into results, which must not change until they are joined.
    for (const auto& result : results)
      writers.emplace_back([&result] { write_finished_scan_files(result); });
    for (auto& w : writers) w.join();
    auto last = load_last_scan();
    auto summary = load_last_scan_summary();
    ASSERT_TRUE(last && summary);
    // Which scan finishes last is not fixed, so the summary is compared with whatever scan
    // last-scan.json names.
    EXPECT_EQ(*summary, summarize_scan_result(*last));
    for (const auto& result : results)
      EXPECT_EQ(read_file(data_file("scan-results/" + result.scan_id + ".json")),
                write_scan_result_json(result));
  }
}

TEST(StoredScanResults, IdsThatMayNotNameAFileFindNothing) {
  test::TempHome home;
  write_finished_scan_files(test::sample_scan_result("good_id-1"));
  // "../last-scan" would name last-scan.json, which exists.
  for (const char* id : {"../last-scan", "a.b", "a/b", "good id", "good_id-1.json", "ü"}) {
    // Loading hides the reason and just finds nothing; the file name function is where the error
    // text can be seen.
    EXPECT_FALSE(load_stored_scan_result(id).has_value()) << id;
    auto name = scan_result_file_name(id);
    ASSERT_FALSE(name) << id;
    EXPECT_EQ(name.error(), "无效的扫描 ID") << id;
  }
  // A well-formed id without a file also gives nothing, so callers of the load function cannot
  // tell it from a refused id.
  EXPECT_FALSE(load_stored_scan_result("never-stored").has_value());
  // The empty id passes the name check and gives a file name made of the extension alone.
  EXPECT_EQ(scan_result_file_name("").value(), "scan-results/.json");
  EXPECT_TRUE(load_stored_scan_result("good_id-1").has_value());
}

TEST(StoredScanResults, DamagedFilesReadAsAbsent) {
  test::TempHome home;
  auto result = test::sample_scan_result("x");
  std::string text = write_scan_result_json(result);
  // Each case spoils the text in another way: cut in half, a 0xFF byte (which UTF-8 never uses)
  // put in after 20 bytes, extra text after a complete document, and no text at all. The third
  // shows that the reader must use up the whole file.
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"truncated", text.substr(0, text.size() / 2)},
      {"not UTF-8", text.substr(0, 20) + "\xff" + text.substr(20)},
      {"trailing text", text + " x"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(write_file_atomic(data_file("last-scan.json"), c.content));
    ASSERT_TRUE(write_file_atomic(data_file("last-scan-summary.json"), c.content));
    EXPECT_FALSE(load_last_scan().has_value()) << c.what;
    EXPECT_FALSE(load_last_scan_summary().has_value()) << c.what;
  }
}

// A scan's files that cannot be written are logged with the system's error, each of
// the two it tries (the per-scan file waits for last-scan.json).
TEST(StoredScanResults, FilesThatCannotBeWrittenAreLogged) {
  test::TempHome home;
  // Mode 0555 takes away write permission. The write has to run unprivileged because root is not
  // held back by mode bits.
  test::restrict_app_data_folder(0555);
  auto answer = test::run_unprivileged([] {
    write_finished_scan_files(test::sample_scan_result("s1"));
    return std::string("ran");
  });
  ::chmod(app_data_dir().value().c_str(), 0755);
  // The folder's mode is restored before this line, since a failed ASSERT returns from the test at
  // once and would leave the folder read-only.
  ASSERT_EQ(answer, "ran");
  auto log = read_file(
      log_file_for_date(format_local(std::chrono::system_clock::now(), "%Y-%m-%d")).value());
  ASSERT_TRUE(log);
  for (const char* file : {"last-scan.json", "last-scan-summary.json"})
    EXPECT_NE(log->find(std::string("Scan result file could not be written | "
                                    "{\"error\":\"Permission denied (os error 13)\",\"file\":\"") +
                        file + "\"}"),
              std::string::npos)
        << *log;
  // Had the per-scan file been tried, its failure would have been logged under this folder name.
  EXPECT_EQ(log->find("scan-results/"), std::string::npos);
}

TEST(FindScanResult, MapFirstThenFiles) {
  test::TempHome home;
  ScanResultStore store;
  EXPECT_FALSE(find_scan_result(store, std::nullopt).has_value());

  auto on_disk = test::sample_scan_result("disk", "2026-01-01T00:00:00+00:00");
  write_finished_scan_files(on_disk);
  // While the map is empty, asking without an id gives the scan in last-scan.json.
  EXPECT_EQ(find_scan_result(store, std::nullopt), on_disk);
  EXPECT_EQ(find_scan_result(store, std::string("disk")), on_disk);

  auto older = test::sample_scan_result("older", "2026-05-06T08:09:10+00:00");
  auto newer = test::sample_scan_result("newer", "2026-05-06T08:09:10.5+00:00");
  // The newer scan is stored first, so picking the most recently added entry would give the wrong
  // answer below. The two times differ only by half a second.
  store_scan_result(store, newer);
  store_scan_result(store, older);
  // The map wins over last-scan.json once it holds anything: greatest scannedAt.
  EXPECT_EQ(find_scan_result(store, std::nullopt)->scan_id, "newer");
  EXPECT_EQ(find_scan_result(store, std::string("older"))->scan_id, "older");
  // An id missing from the map falls back to its file.
  EXPECT_EQ(find_scan_result(store, std::string("disk"))->scan_id, "disk");
  EXPECT_FALSE(find_scan_result(store, std::string("../last-scan")).has_value());
}

}  // namespace
}  // namespace pt
