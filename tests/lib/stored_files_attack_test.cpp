// Hostile things in place of the files the program keeps: a FIFO never holds the
// command thread, a folder in place of the history is reported, and the day log never
// follows a link out of the logs folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "ai/feedback/ai_feedback_store.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "support/fifo_release.hpp"
#include "support/history_entry.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "support/todays_log.hpp"
#include "support/tree_snapshot.hpp"
#include "support/victim_ledger.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::history_entry;
using test::kAppData;
using test::TempHome;
using test::TestContext;

// Tests plant files and links under this name and expect write_log_line to pick the same one, so
// both must use the local date in the same format.
std::string today_log_name() {
  return format_local(std::chrono::system_clock::now(), "%Y-%m-%d") + ".txt";
}

TEST(StoredFiles, AFifoInPlaceOfAStoredFileNeverHoldsTheCommandThread) {
  // last-scan.json is listed twice because two commands read it, and the scan-7 case covers the
  // file chosen by an id in the arguments.
  struct Case {
    std::string file;
    std::string command;
    Json args;
  } cases[] = {
      {"prefs.json", "get_prefs", Json::object()},
      {"clean-history.json", "get_clean_history", Json::object()},
      {"last-scan.json", "get_scan_results", Json::object()},
      {"scan-results/scan-7.json", "get_scan_results", Json{{"scanId", "scan-7"}}},
      {"last-scan.json", "get_app_snapshot", Json::object()},
  };
  // A plain open of a FIFO for reading blocks until some process opens it for writing, so a
  // command that opened its file that way would hang here.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " / " + c.command);
    TempHome home;
    TestContext t;
    std::string fifo = home.path(kAppData + c.file);
    fs::create_directories(fs::path(fifo).parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Starts as a failure, so only a call that really finished can satisfy the success check
    // below.
    Result<Json> answer = fail("not answered");
    EXPECT_TRUE(test::ends_within(std::chrono::seconds(5), fifo,
                                  [&] { answer = t.call(c.command, c.args); }));
    // These commands only read, so an unreadable file still gives a successful answer, and the
    // FIFO is left in place.
    EXPECT_TRUE(answer) << answer.error();
    EXPECT_TRUE(fs::is_fifo(fifo));
  }
}

TEST(StoredFiles, AFifoPrefsFileRefusesRemovalAndAFifoHistoryFailsTheAppend) {
  TempHome home;
  TestContext t;
  std::string prefs = home.path(kAppData + "prefs.json");
  std::string history = home.path(kAppData + "clean-history.json");
  fs::create_directories(home.path(kAppData));
  ASSERT_EQ(::mkfifo(prefs.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(history.c_str(), 0600), 0);

  // Starts as a success, so the refusal checked below has to come from load_prefs_for_removal
  // itself.
  Result<Prefs> gate = default_prefs();
  EXPECT_TRUE(test::ends_within(std::chrono::seconds(5), prefs,
                                [&] { gate = load_prefs_for_removal("clean"); }));
  ASSERT_FALSE(gate);
  // get_prefs answers over the same kind of FIFO, but removal must stop: the default record has
  // empty exclusion lists, so going on with it would ignore paths the user had excluded.
  EXPECT_EQ(gate.error(), kPrefsUnreadableForRemoval);

  // With the prefs FIFO gone, the history FIFO is the only obstacle left for the append.
  fs::remove(prefs);
  Status appended;
  EXPECT_TRUE(test::ends_within(std::chrono::seconds(5), history, [&] {
    appended = store_clean_history_entry(history_entry("job-fifo"), history_retention(t.context()));
  }));
  EXPECT_FALSE(appended);
  EXPECT_EQ(test::todays_log_lines_with("Clean history entry could not be saved").size(), 1u);
}

TEST(StoredFiles, AFolderInPlaceOfTheHistoryIsReportedAndLogged) {
  TempHome home;
  TestContext t;
  // The folder takes the history file's own name, so the store meets it exactly where it expects
  // its file.
  std::string history = home.mkdir(kAppData + "clean-history.json");
  Status appended =
      store_clean_history_entry(history_entry("job-1"), history_retention(t.context()));
  ASSERT_FALSE(appended);
  EXPECT_EQ(appended.error(), "Is a directory (os error 21)");
  EXPECT_EQ(test::todays_log_lines_with("Clean history entry could not be saved").size(), 1u);
  // The log has to name the entry that was lost, not just say that a save failed.
  EXPECT_EQ(test::todays_log_lines_with("job-1").size(), 1u);
  // The folder must be neither replaced nor used as a place for leftover files.
  EXPECT_TRUE(fs::is_directory(history));
  EXPECT_TRUE(fs::is_empty(history));
}

// A link whose target is gone is something there that cannot be read, not a missing
// file: the write fails and the link stays, as it would for a folder.
TEST(StoredFiles, ADanglingLinkInPlaceOfAStoredListIsLeftAndTheWriteFails) {
  // Each write is wrapped in a function so that it runs only after the loop has made a new home
  // and planted the link.
  struct Case {
    std::string file;
    std::function<Status()> write;
  } cases[] = {
      {"clean-history.json",
       [] {
         return append_clean_history(history_entry("job-link"),
                                     HistoryRetention{std::chrono::system_clock::now(), 30});
       }},
      {"ai-feedback.json",
       [] {
         AiRecommendationFeedbackRequest request{
             .scope = "scan", .target_type = "item", .rating = "useful"};
         auto recorded = record_ai_feedback(request);
         // Success here carries a value the test does not need, so the result is reduced to a
         // Status that keeps the error text.
         return recorded ? Status{} : Status(fail(recorded.error()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TempHome home;
    std::string link = home.path(kAppData + c.file);
    fs::create_directories(fs::path(link).parent_path());
    fs::create_symlink(home.root() + "/gone.json", link);
    Status written = c.write();
    ASSERT_FALSE(written);
    // A file that is simply absent gives the same system error when opened, yet a first write must
    // succeed there. The store therefore has to notice the link itself, not go by the error alone.
    EXPECT_EQ(written.error(), "No such file or directory (os error 2)");
    EXPECT_TRUE(fs::is_symlink(link));
    // A write that followed the link would have created this target.
    EXPECT_FALSE(fs::exists(home.root() + "/gone.json"));
  }
}

TEST(DayLog, NeverAppendsThroughALink) {
  // The link can sit at either level of the path: the day file itself, or the logs folder above
  // it. Checking only the last part of the path would miss the second.
  enum class Plant { LinkedFile, LinkedFolder };
  for (Plant plant : {Plant::LinkedFile, Plant::LinkedFolder}) {
    SCOPED_TRACE(static_cast<int>(plant));
    TempHome home;
    std::string outside_dir = home.root() + "/outside";
    fs::create_directories(outside_dir);
    // The outside file bears the day log's name, so a writer that followed the linked folder would
    // append to this very file.
    std::string victim = outside_dir + "/" + today_log_name();
    std::ofstream(victim) << "victim\n";
    test::FileIdentity before = test::file_identity(victim);
    std::string logs = home.path(kAppData + "logs");
    if (plant == Plant::LinkedFolder) {
      // Only the parent is created, because the name "logs" must be free for the link.
      fs::create_directories(fs::path(logs).parent_path());
      fs::create_directory_symlink(outside_dir, logs);
    } else {
      fs::create_directories(logs);
      fs::create_symlink(victim, logs + "/" + today_log_name());
    }
    Status written = write_log_line("info", "backend", "t", "attack line");
    EXPECT_FALSE(written);
    EXPECT_EQ(test::file_identity(victim), before);
    EXPECT_EQ(fs::directory_iterator(outside_dir)->path().filename(), today_log_name());
  }
}

TEST(DayLog, AHardLinkedDayLogIsMovedAsideAndTheOutsideFileKeepsItsBytes) {
  TempHome home;
  std::string outside_dir = home.root() + "/outside";
  fs::create_directories(outside_dir);
  std::string victim = outside_dir + "/victim.txt";
  std::ofstream(victim) << "victim\n";
  // Created before the hard link and the writes, so the later comparison is against the untouched
  // outside folder.
  test::VictimLedger ledger(outside_dir);
  std::string logs = home.mkdir(kAppData + "logs");
  std::string day = logs + "/" + today_log_name();
  // A hard link looks like a regular file to lstat, so a symlink check does not catch it; the link
  // count of 2 is what gives it away.
  ASSERT_EQ(::link(victim.c_str(), day.c_str()), 0);

  // The first write meets the linked name and sets it aside; the second finds the fresh file and
  // must append to it.
  ASSERT_TRUE(write_log_line("info", "backend", "t", "first line"));
  ASSERT_TRUE(write_log_line("info", "backend", "t", "second line"));
  EXPECT_EQ(ledger.compare(home.root()), test::VictimCounts{})
      << to_string(ledger.compare(home.root()));
  struct stat st {};
  ASSERT_EQ(::lstat(day.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  // A count of 1 shows that the day's name now belongs to a new file, no longer shared with the
  // outside one.
  EXPECT_EQ(st.st_nlink, 1u);
  std::string fresh = read_file(day).value();
  EXPECT_NE(fresh.find("Day log had more than one link; moved aside"), std::string::npos);
  EXPECT_NE(fresh.find("first line"), std::string::npos);
  EXPECT_NE(fresh.find("second line"), std::string::npos);
  // The linked name stays in the logs folder, set aside.
  int aside = 0;
  // Each match adds one. A total of 1 means the second write did not set the fresh log aside
  // again.
  for (const auto& e : fs::directory_iterator(logs))
    aside += e.path().filename().string().starts_with(today_log_name() + ".linked-");
  EXPECT_EQ(aside, 1);
}

TEST(DayLog, AFifoDayLogNeverHoldsTheWriter) {
  TempHome home;
  std::string logs = home.mkdir(kAppData + "logs");
  std::string fifo = logs + "/" + today_log_name();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  Status written;
  // Opening a FIFO for writing normally blocks until a reader appears, so the time limit covers
  // the writing side here. Unlike the hard-linked log, the FIFO makes the write fail.
  EXPECT_TRUE(test::ends_within(std::chrono::seconds(5), fifo,
                                [&] { written = write_log_line("info", "backend", "t", "line"); }));
  EXPECT_FALSE(written);
}

// Counterpart to the refusals above: with nothing planted both lines must arrive, so a writer that
// refused everything would fail here.
TEST(DayLog, ARealFolderStillGetsItsLines) {
  TempHome home;
  ASSERT_TRUE(write_log_line("info", "backend", "t", "first"));
  ASSERT_TRUE(write_log_line("info", "backend", "t", "second"));
  EXPECT_EQ(
      test::todays_log_lines_with("first").size() + test::todays_log_lines_with("second").size(),
      2u);
}

}  // namespace
}  // namespace pt
