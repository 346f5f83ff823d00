// No export lands on a file of the application data folder: not by its own path, not
// through a linked folder or file, not onto a hard link of one of its files.
#include "commands/export/export_target.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "lib/clean_history_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "support/history_entry.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "support/tree_snapshot.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::kAppData;
using test::TempHome;
using test::TestContext;

// Members are built in the order they are declared, so home has to stay first: the paths and files
// below are made inside it. The two day logs hold different text, which lets a test tell which one
// an export read or overwrote.
struct ExportTargets : ::testing::Test {
  TempHome home;
  TestContext t;
  std::string data = home.path(kAppData);
  std::string prefs = home.write(kAppData + "prefs.json", R"({"excludedPaths":["~/Keep"]})");
  std::string day_log = home.write(kAppData + "logs/2026-05-06.txt", "today's lines\n");
  std::string old_log = home.write(kAppData + "logs/2026-05-05.txt", "older lines\n");
  std::string history;

  // Creates the sources that report() and scan() name, entry-1 and scan-1, so a refusal in these
  // tests concerns the output path and not an unknown id. The history file exists only after the
  // append, which is why its path is set here.
  void SetUp() override {
    ASSERT_TRUE(append_clean_history(test::history_entry("entry-1"),
                                     HistoryRetention{std::chrono::system_clock::now(), 30}));
    history = data + "clean-history.json";
    ScanResult result;
    result.scan_id = "scan-1";
    store_scan_result(*t.context().state->scan_results, result);
  }

  // Takes a snapshot of the data folder as path to file identity. Comparing two snapshots shows a
  // file added, removed or altered, whichever file the export aimed at. Folders themselves are not
  // recorded.
  std::map<std::string, test::FileIdentity> data_files() const {
    std::map<std::string, test::FileIdentity> out;
    for (const auto& e : fs::recursive_directory_iterator(data))
      if (e.is_regular_file()) out[e.path()] = test::file_identity(e.path());
    return out;
  }
  Result<Json> report(const std::string& out) {
    return t.call("export_clean_history_report", Json{{"entryId", "entry-1"}, {"outputPath", out}});
  }
  Result<Json> scan(const std::string& out) {
    return t.call("export_scan_result", Json{{"scanId", "scan-1"}, {"outputPath", out}});
  }
  // Exports the older day, 2026-05-05, so that day_log is a different file from the one being
  // read.
  Result<Json> log(const std::string& out) {
    return t.call("export_log_for_date", Json{{"date", "2026-05-05"}, {"outputPath", out}});
  }
};

TEST_F(ExportTargets, NoExportWritesOntoTheProgramsOwnFiles) {
  fs::create_directory_symlink(data, home.path("data-link"));
  fs::create_symlink(prefs, home.path("prefs-link.json"));
  fs::create_symlink(history, home.path("history-link.json"));
  // The link's target does not exist yet, so the check has to follow the link by its text; testing
  // whether the target exists would miss it.
  fs::create_symlink(data + "new.json", home.path("dangling.json"));
  // A hard link has its own path outside the data folder but shares the inode, so comparing paths
  // cannot reveal it. Both names must be on one file system, which the shared temporary home
  // provides.
  ASSERT_EQ(::link(day_log.c_str(), home.path("hard.txt").c_str()), 0);
  ASSERT_EQ(::link(prefs.c_str(), home.path("hard.json").c_str()), 0);
  // The folder must be real, because the system resolves "d/.." only when d exists.
  fs::create_directories(home.path("d"));

  using Export = std::function<Result<Json>(ExportTargets&, const std::string&)>;
  // A member function pointer held in std::function takes the fixture as its first argument, hence
  // c.run(*this, c.out) below.
  const Export report = &ExportTargets::report;
  const Export scan = &ExportTargets::scan;
  const Export log = &ExportTargets::log;
  struct Case {
    const char* name;
    Export run;
    std::string out;
  } cases[] = {
      {"report onto the history", report, history},
      {"report through a linked folder", report, home.path("data-link/clean-history.json")},
      {"report through a link to the history", report, home.path("history-link.json")},
      {"report onto a new file in the folder", report, data + "report.txt"},
      {"report through ..", report, home.path("d/../" + kAppData + "prefs.json")},
      {"scan onto prefs.json", scan, prefs},
      {"scan through a linked folder", scan, home.path("data-link/prefs.json")},
      {"scan through a link to prefs.json", scan, home.path("prefs-link.json")},
      {"scan through a dangling link into the folder", scan, home.path("dangling.json")},
      {"scan onto a hard link of prefs.json", scan, home.path("hard.json")},
      {"log onto another day's log", log, day_log},
      {"log onto the history", log, history},
      {"log through a link to the history", log, home.path("history-link.json")},
      {"log onto a hard link of a day log", log, home.path("hard.txt")},
      {"log through a linked folder", log, home.path("data-link/prefs.json")},
  };
  // Taken once, after the links are made, and compared after each case, so the trace names the
  // first export that changed something.
  auto before = data_files();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto answer = c.run(*this, c.out);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), kExportIntoAppData);
    EXPECT_EQ(data_files(), before);
  }
  // The dangling link would have created this file had the scan export written through it.
  EXPECT_FALSE(fs::exists(data + "new.json"));
  EXPECT_EQ(*read_file(home.path("hard.txt")), "today's lines\n");
}

TEST_F(ExportTargets, ExportsElsewhereStillWork) {
  // The file name picks the export: "Documents/scan.json" does not end in "report.txt" but does
  // end in "scan.json", so it goes to scan(). The remaining name goes to log().
  for (const std::string& out :
       {home.path("Documents/report.txt"), home.path("Documents/scan.json"),
        home.path("Documents/log.txt")}) {
    auto answer = out.ends_with("report.txt")  ? report(out)
                  : out.ends_with("scan.json") ? scan(out)
                                               : log(out);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_TRUE(fs::is_regular_file(out));
  }
  // The older day's text shows that the requested date, not the newest log, chose the source.
  EXPECT_EQ(*read_file(home.path("Documents/log.txt")), "older lines\n");
}

}  // namespace
}  // namespace pt
