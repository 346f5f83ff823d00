// An export whose folder is swapped for a link to the data folder while it writes: the
// folder is opened once and checked on its handle, so prefs.json and the rest of the data
// folder keep their bytes and inodes, and no temporary file is left there.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include "commands/export/export_target.hpp"
#include "lib/clean_history_store.hpp"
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

// Tries of the export while the two links are exchanged without pause; the unchecked
// write was seen to land in the data folder within a few tries.
constexpr int kTries = 2000;

TEST(ExportFolderSwap, AFolderSwappedForTheDataFolderIsNeverWritten) {
  TempHome home;
  TestContext t;
  std::string data = home.path(kAppData);
  home.write(kAppData + "prefs.json", R"({"excludedPaths":["~/Keep"]})");
  home.write(kAppData + "logs/2026-05-05.txt", "older lines\n");
  ASSERT_TRUE(append_clean_history(test::history_entry("entry-1"),
                                   HistoryRetention{std::chrono::system_clock::now(), 30}));
  // d leads to an ordinary folder, e to the data folder; a thread exchanges them.
  std::string x = home.root() + "/X";
  fs::create_directories(x + "/ordinary");
  fs::create_directory_symlink(x + "/ordinary", x + "/d");
  fs::create_directory_symlink(data, x + "/e");
  test::VictimLedger ledger(data);
  ASSERT_GT(ledger.size(), 3u);

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    const std::string d = x + "/d", e = x + "/e";
    while (!stop.load(std::memory_order_relaxed))
      ::renameat2(AT_FDCWD, d.c_str(), AT_FDCWD, e.c_str(), RENAME_EXCHANGE);
  });
  const std::string out = x + "/d/prefs.json";
  const std::function<Result<Json>()> exports[] = {
      [&] {
        return t.call("export_log_for_date", Json{{"date", "2026-05-05"}, {"outputPath", out}});
      },
      [&] {
        return t.call("export_clean_history_report",
                      Json{{"entryId", "entry-1"}, {"outputPath", out}});
      },
  };
  int written = 0, refused = 0, failed = 0;
  std::string failure;
  for (int i = 0; i < kTries; ++i) {
    auto answer = exports[i % 2]();
    if (answer) {
      ++written;
    } else if (answer.error() == kExportIntoAppData) {
      ++refused;
    } else {
      ++failed;
      failure = answer.error();
    }
  }
  stop = true;
  swapper.join();
  RecordProperty("written", written);
  RecordProperty("refused", refused);

  EXPECT_EQ(ledger.compare(home.root()), test::VictimCounts{})
      << to_string(ledger.compare(home.root())) << " after " << written << " written, " << refused
      << " refused";
  int temporaries = 0;
  for (const auto& e : fs::recursive_directory_iterator(data))
    temporaries += e.path().filename().string().find(".tmp-") != std::string::npos;
  EXPECT_EQ(temporaries, 0);
  EXPECT_GT(written, 0);
  // Either written where the folder led when it was opened, or refused there.
  EXPECT_EQ(failed, 0) << failure;
}

}  // namespace
}  // namespace pt
