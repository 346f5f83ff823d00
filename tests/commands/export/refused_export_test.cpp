// A refused export changes nothing: an export into a folder named after a stored file
// of the data folder makes no such folder, and the store it would have broken still
// saves and reads afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "ai/feedback/ai_feedback_store.hpp"
#include "commands/export/export_target.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/prefs.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "scanner/stored_scan_results.hpp"
#include "support/history_entry.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "support/victim_ledger.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::kAppData;
using test::TempHome;
using test::TestContext;

// Reads the clock on each call, so entries are judged against the present moment with the
// retention value 30.
HistoryRetention retention() {
  return HistoryRetention{std::chrono::system_clock::now(), 30};
}

// The stored file, and a write and read through its store that must still work.
struct Store {
  // A name relative to the data folder. The test uses it as a folder name inside the output path.
  const char* file;
  // Runs after the refused export, in the same home, and writes to the store itself.
  std::function<bool()> still_works;
};

std::vector<Store> stores() {
  return {
      {"ai-feedback.json",
       [] {
         // No feedback was recorded earlier in this home, so exactly one entry must be read back.
         AiRecommendationFeedbackRequest request{
             .scope = "scan", .target_type = "item", .rating = "useful"};
         return record_ai_feedback(request).has_value() && load_ai_feedback().size() == 1;
       }},
      {"clean-history.json",
       [] {
         // The test has already stored entry-1, so adding entry-2 must give two. A count of one
         // would mean the earlier history was lost.
         return append_clean_history(test::history_entry("entry-2"), retention()).has_value() &&
                load_pruned_clean_history(retention()).size() == 2;
       }},
      {"prefs.json",
       [] {
         Prefs prefs = default_prefs();
         prefs.excludedPaths = {"~/Keep"};
         return save_prefs(prefs, nullptr).has_value() &&
                load_prefs(nullptr).value().excludedPaths == prefs.excludedPaths;
       }},
      {"last-scan.json",
       [] {
         // The id differs from the test's scan-1, so reading scan-2 back proves that this write
         // reached the file.
         ScanResult result;
         result.scan_id = "scan-2";
         write_finished_scan_files(result);
         auto last = load_last_scan();
         return last && last->scan_id == "scan-2";
       }},
  };
}

// One export command with its source id already filled in; only the output path varies.
struct Export {
  const char* name;
  std::function<Result<Json>(TestContext&, const std::string&)> run;
};

std::vector<Export> exports() {
  return {
      {"log",
       [](TestContext& t, const std::string& out) {
         return t.call("export_log_for_date", Json{{"date", "2026-05-05"}, {"outputPath", out}});
       }},
      {"report",
       [](TestContext& t, const std::string& out) {
         return t.call("export_clean_history_report",
                       Json{{"entryId", "entry-1"}, {"outputPath", out}});
       }},
      {"scan",
       [](TestContext& t, const std::string& out) {
         return t.call("export_scan_result", Json{{"scanId", "scan-1"}, {"outputPath", out}});
       }},
  };
}

// Runs four stores against three exports, twelve pairs in all. Each pair gets its own home, since
// still_works changes the stored files and would spoil the counts of the next pair.
TEST(RefusedExport, IntoAFolderNamedAfterAStoredFileMakesNothingAndTheStoreStillWorks) {
  for (const auto& store : stores()) {
    for (const auto& e : exports()) {
      SCOPED_TRACE(std::string(store.file) + " / " + e.name);
      // The home is declared before the context, so it is in place when the context is built and
      // is removed after the context has gone.
      TempHome home;
      TestContext t;
      home.write(kAppData + "logs/2026-05-05.txt", "older lines\n");
      ASSERT_TRUE(append_clean_history(test::history_entry("entry-1"), retention()));
      ScanResult result;
      result.scan_id = "scan-1";
      store_scan_result(*t.context().state->scan_results, result);
      std::string data = home.path(kAppData);
      // Recorded after the log, history and scan are set up, so those writes do not count as
      // changes.
      test::VictimLedger ledger(data);

      // For prefs.json the path ends in "prefs.json/export.json". Creating the missing parent
      // folders before checking the target would leave a folder called prefs.json where the store
      // needs a file.
      auto answer = e.run(t, data + store.file + "/export.json");
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), kExportIntoAppData);
      // Default counts mean no difference was found. This has to come before still_works(), which
      // writes to the same folder.
      EXPECT_EQ(ledger.compare(home.root()), test::VictimCounts{})
          << to_string(ledger.compare(home.root()));
      EXPECT_TRUE(store.still_works());
    }
  }
}

}  // namespace
}  // namespace pt
