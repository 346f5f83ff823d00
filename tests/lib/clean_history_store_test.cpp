/*
 * Checks the file that holds the history of cleanings: its layout, order, limits, and what happens
 * when it is damaged. An append reads the stored list, adds the entry, sorts and prunes it and
 * writes it back, so most tests append or seed and then load again. The current time is passed in,
 * which keeps the retention results fixed. Tests that touch the file first set up a TempHome,
 * because the path is looked up anew on each use.
 */
#include "lib/clean_history_store.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/history_entry.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::history_entry;

// Uses EXPECT_TRUE because ASSERT_TRUE cannot stand in a function that returns a value. A mistyped
// time marks the test as failed but does not stop it.
HistoryRetention at(const std::string& now, std::uint16_t keep_days = 30) {
  SystemTime t;
  EXPECT_TRUE(parse_rfc3339(now, t));
  return HistoryRetention{t, keep_days};
}

std::string history_path() {
  return *app_data_file(kCleanHistoryFile);
}

std::string read_all(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<std::string> ids(const std::vector<CleanHistoryEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.id);
  return out;
}

// Writes the list as it is, without the sorting and pruning of an append, so a test chooses
// exactly what is stored beforehand.
void seed(const std::vector<CleanHistoryEntry>& entries) {
  ASSERT_TRUE(write_file_atomic(history_path(), to_pretty(clean_history_to_json(entries))));
}

TEST(CleanHistoryFile, AppendWritesPrettyJsonNewestFirst) {
  test::TempHome home;
  auto now = at("2026-05-10T00:00:00Z");
  CleanHistoryEntry first = history_entry("a", "2026-05-09T10:00:00+00:00");
  first.items.push_back({"i", "n", "~/n", 5, Safety::careful, "cache", std::nullopt, "1.0.0"});
  ASSERT_TRUE(append_clean_history(first, now));
  ASSERT_TRUE(append_clean_history(history_entry("b", "2026-05-09T11:00:00+00:00"), now));
  std::string text = read_all(history_path());
  // rfind from position 0 finds the text only at the very start, so this checks that the newer
  // entry "b" comes first.
  EXPECT_EQ(text.rfind("[\n  {\n    \"id\": \"b\",\n    \"kind\": \"clean\",", 0), 0u) << text;
  EXPECT_NE(text.back(), '\n');
  // A missing rule id is written as null and not left out.
  EXPECT_NE(text.find("\"ruleId\": null,\n        \"ruleVersion\": \"1.0.0\""), std::string::npos);
  auto loaded = load_clean_history();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(ids(*loaded), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ((*loaded)[1], first);
}

TEST(CleanHistoryFile, KeepsAtMostOneHundredEntries) {
  test::TempHome home;
  std::vector<CleanHistoryEntry> stored;
  for (int i = 0; i < 100; ++i) {
    char when[32];
    // One entry per second, from 00:00:00 for e0 to 00:01:39 for e99. Inserting at the front keeps
    // the seeded list newest first.
    std::snprintf(when, sizeof when, "2026-05-01T00:%02d:%02dZ", i / 60, i % 60);
    stored.insert(stored.begin(), history_entry("e" + std::to_string(i), when));
  }
  seed(stored);
  auto now = at("2026-05-10T00:00:00Z");
  // The append makes 101 entries for a moment, and the last after sorting is cut.
  ASSERT_TRUE(append_clean_history(history_entry("new", "2026-05-09T00:00:00Z"), now));
  auto after = *load_clean_history();
  ASSERT_EQ(after.size(), 100u);
  EXPECT_EQ(after.front().id, "new");
  EXPECT_EQ(after.back().id, "e1");  // e0, the oldest, is gone

  // An entry whose time text sorts last is itself the one dropped.
  ASSERT_TRUE(append_clean_history(history_entry("late", "2026-05-01T00:00:00.000Z"), now));
  auto again = *load_clean_history();
  ASSERT_EQ(again.size(), 100u);
  EXPECT_EQ(ids(again), ids(after));
}

TEST(CleanHistoryFile, RetentionComparesInstantsAndKeepsUnreadableTimes) {
  std::vector<CleanHistoryEntry> list = {
      history_entry("old", "2026-04-09T23:59:59Z"),
      history_entry("edge", "2026-04-10T00:00:00Z"),
      history_entry("far", "9999-12-31T23:59:59Z"),
      history_entry("ancient", "0001-01-01T00:00:00Z"),
      history_entry("odd", "not-a-date"),
      history_entry("tz", "2026-04-10T01:30:00+02:00"),
  };
  // Thirty days before May 10 is April 10, 00:00 UTC. "edge" lies exactly on it and stays, "old"
  // is a second too early. "tz" reads as April 10 but is 23:30 UTC on April 9, so it goes. "odd"
  // has no instant to compare and is kept.
  auto kept = prune_clean_history(list, at("2026-05-10T00:00:00Z", 30));
  // Sorted by the bytes of completedAt: "n" > "9" > "2".
  EXPECT_EQ(ids(kept), (std::vector<std::string>{"odd", "far", "edge"}));

  // With zero days the limit is the current time itself, so only the future entry and the
  // unreadable one are left.
  auto zero = prune_clean_history(list, at("2026-05-10T00:00:00Z", 0));
  EXPECT_EQ(ids(zero), (std::vector<std::string>{"odd", "far"}));
}

// Needs a stable sort, with the new entry put in front before sorting. Otherwise entries of the
// same time could change places on each append.
TEST(CleanHistoryFile, EqualTimesKeepTheirOrderWithTheNewEntryAhead) {
  test::TempHome home;
  seed({history_entry("x", "2026-05-01T00:00:00Z"), history_entry("y", "2026-05-01T00:00:00Z")});
  ASSERT_TRUE(
      append_clean_history(history_entry("n", "2026-05-01T00:00:00Z"), at("2026-05-02T00:00:00Z")));
  EXPECT_EQ(ids(*load_clean_history()), (std::vector<std::string>{"n", "x", "y"}));
}

TEST(CleanHistoryFile, ReadsOlderAndArrayForms) {
  test::TempHome home;
  ASSERT_TRUE(create_dirs(*app_data_dir()));
  // The stream is a temporary and closes at the end of this statement, so the text is on disk
  // before the load below.
  std::ofstream(history_path()) << R"([
    {"id":"a","kind":"clean","title":"t","completedAt":"2026-05-01T00:00:00Z","freedBytes":1,
     "itemCount":1,"succeededCount":1,"failedCount":0,"extra":{"x":[1]}},
    ["b","deep-clean","t","2026-04-30T00:00:00Z",2,1,0,1,
     [["i","n","/p",2,"risky","k"]],[["i","/p","r","io"]],[["r","1.0.0",1]]]
  ] )";
  auto loaded = load_clean_history();
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->size(), 2u);
  // The first entry has no lists at all, and they read as empty. The second gives its fields by
  // position, and its item stops after the kind, without the two rule fields.
  EXPECT_TRUE((*loaded)[0].items.empty());
  EXPECT_TRUE((*loaded)[0].rules.empty());
  EXPECT_EQ((*loaded)[1].items.at(0).safety, Safety::risky);
  EXPECT_EQ((*loaded)[1].rules.at(0).item_count, 1u);
}

TEST(CleanHistoryFile, AnyFaultMakesTheWholeFileUnreadable) {
  test::TempHome home;
  ASSERT_TRUE(create_dirs(*app_data_dir()));
  // In turn: an object in place of the list, text after the list, a safety value in the wrong
  // case, a repeated key, a negative size and a missing size.
  const char* texts[] = {
      R"({"id":"a"})",
      R"([] trailing)",
      R"([{"id":"a","kind":"clean","title":"t","completedAt":"x","freedBytes":1,"itemCount":1,"succeededCount":1,"failedCount":0,"items":[{"itemId":"i","name":"n","path":"p","size":1,"safety":"Safe","kind":"k"}]}])",
      R"([{"id":"a","id":"b","kind":"clean","title":"t","completedAt":"x","freedBytes":1,"itemCount":1,"succeededCount":1,"failedCount":0}])",
      R"([{"id":"a","kind":"clean","title":"t","completedAt":"x","freedBytes":-1,"itemCount":1,"succeededCount":1,"failedCount":0}])",
      R"([{"id":"a","kind":"clean","title":"t","completedAt":"x","itemCount":1,"succeededCount":1,"failedCount":0}])",
  };
  for (const char* text : texts) {
    std::ofstream(history_path(), std::ios::trunc) << text;
    // The plain load reports the fault, while the pruned load turns it into an empty list. A
    // caller that must tell "damaged" from "no history" needs the first.
    EXPECT_FALSE(load_clean_history()) << text;
    EXPECT_TRUE(load_pruned_clean_history(at("2026-05-10T00:00:00Z")).empty()) << text;
  }
}

TEST(CleanHistoryFile, AnUnparsableFileIsMovedAsideBeforeTheNextAppend) {
  test::TempHome home;
  ASSERT_TRUE(create_dirs(*app_data_dir()));
  const std::string damaged = R"([{"id":"precious","kind":"clean"} garbage)";
  std::ofstream(history_path()) << damaged;
  // The append succeeds in spite of the damage and starts a new list holding only its own entry.
  ASSERT_TRUE(
      append_clean_history(history_entry("n", "2026-05-09T00:00:00Z"), at("2026-05-10T00:00:00Z")));
  EXPECT_EQ(ids(*load_clean_history()), std::vector<std::string>{"n"});
  int aside = 0;
  for (const auto& e : fs::directory_iterator(*app_data_dir())) {
    if (e.path().filename().string().rfind("clean-history.json.unreadable-", 0) == 0) {
      ++aside;
      // The copy set aside must hold the same bytes as before, so that what was in the file can
      // still be recovered.
      EXPECT_EQ(read_all(e.path().string()), damaged);
    }
  }
  EXPECT_EQ(aside, 1);
}

// Failing to read is treated differently from failing to parse. The content is unknown here, so
// the append gives up with the system's error and neither moves nor replaces anything.
TEST(CleanHistoryFile, AFileThatCannotBeReadIsNeverOverwritten) {
  test::TempHome home;
  // A folder where the file should be: it exists, but reading it fails.
  fs::create_directories(history_path() + "");
  std::ofstream(history_path() + "/inside") << "keep";
  auto r =
      append_clean_history(history_entry("n", "2026-05-09T00:00:00Z"), at("2026-05-10T00:00:00Z"));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Is a directory (os error 21)");
  EXPECT_EQ(read_all(history_path() + "/inside"), "keep");
}

// An append reads, changes and rewrites the whole file. If two could overlap, both would start
// from the same list and the later write would lose the other's entry. Twenty entries stay far
// below the limit of 100, so a missing one cannot be put down to pruning.
TEST(CleanHistoryFile, ConcurrentAppendsAllSurvive) {
  test::TempHome home;
  auto now = at("2026-05-10T00:00:00Z");
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([i, now] {
      EXPECT_TRUE(append_clean_history(
          history_entry("t" + std::to_string(i), "2026-05-09T00:00:00Z"), now));
    });
  // All threads must end before the load, or it could count too few entries.
  for (auto& t : threads) t.join();
  auto loaded = load_clean_history();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->size(), 20u);
}

}  // namespace
}  // namespace pt
