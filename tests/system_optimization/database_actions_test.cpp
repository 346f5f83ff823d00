/*
 * Runs the database actions against a fixture home and compares their one-line descriptions.
 * Replies are scripted by program and exact arguments: a test arranges files and replies, calls
 * the action, then reads the recorded command lines to see what was run. Scripting the same
 * arguments again replaces the reply, and a list of replies is handed out in order over successive
 * runs. Files, scripts and recorded runs stay in the fixture between calls, so the steps within a
 * test build on each other.
 */
#include "system_optimization/database_actions.hpp"

#include <gtest/gtest.h>

#include "system_optimization/maintenance_fixture.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

using test::describe;
using test::exits;
using test::MaintenanceFixture;

// One sqlite3 call prints both numbers, a line each: "1000\n50\n" means 1000 pages with 50 free.
// The text is part of the scripted key, so it must match the action's SQL exactly.
constexpr const char* kPages = "PRAGMA page_count; PRAGMA freelist_count;";
constexpr const char* kIntegrity = "PRAGMA integrity_check;";

// A database every check passes: SQLite per `file`, 5 % free pages, integrity ok.
void healthy_database(MaintenanceFixture& f, const std::string& path) {
  f.runner.on("file", {path},
              exits(0, path + ": SQLite 3.x database, last written using SQLite version 3043002"));
  f.runner.on("sqlite3", {path, kPages}, exits(0, "1000\n50\n"));
  f.runner.on("sqlite3", {path, kIntegrity}, exits(0, "ok"));
}

TEST(SqliteVacuumActionTest, ChecksEachMatchInTurn) {
  MaintenanceFixture f;
  f.program_exists("sqlite3");
  std::string history = f.home.write("Library/Safari/History.db", "x");
  f.home.write("Library/Mail/V10/MailData/Envelope Index-wal", "x");
  healthy_database(f, history);
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(
      describe(sqlite_vacuum(dry, f.env())),
      R"(wouldApply | 将优化 1 个 Mail/Safari/Messages 数据库 {"databaseCount":1,"skippedCount":0})");
  EXPECT_EQ(f.runner.lines_of("file"), std::vector<std::string>{"file " + history});

  // Each row breaks one of the three checks and leaves the other two passing, so a skip can be put
  // down to that check. 49 free of 1000 pages is 4.9 %; 50 is exactly 5 % and passes.
  struct Case {
    const char* file_text;
    const char* pages;
    const char* integrity;
  } skipped[] = {
      {"SQLite 3.x database", "1000\n49", "ok"},  // under 5 % free pages
      {"data", "1000\n50", "ok"},                 // not a database
      {"SQLite 3.x database", "1000\n50", "*** in database main ***\nPage 5 is never used"},
  };
  for (const auto& c : skipped) {
    f.runner.on("file", {history}, exits(0, c.file_text));
    f.runner.on("sqlite3", {history, kPages}, exits(0, c.pages));
    f.runner.on("sqlite3", {history, kIntegrity}, exits(0, c.integrity));
    EXPECT_EQ(
        describe(sqlite_vacuum(dry, f.env())),
        R"(alreadyOptimal | All databases already optimized (1 skipped) {"databaseCount":0,"skippedCount":1})");
  }
}

TEST(SqliteVacuumActionTest, SizeLimitIsOneHundredMebibytesInclusive) {
  MaintenanceFixture f;
  f.program_exists("sqlite3");
  // 100 * 1024 * 1024 is 104857600, which is still accepted; one byte more is counted as skipped.
  // Both files get healthy replies, so size alone separates them.
  std::string chat = f.home.sparse("Library/Messages/chat.db", 104857600);
  std::string top = f.home.sparse("Library/Safari/TopSites.db", 104857601);
  healthy_database(f, chat);
  healthy_database(f, top);
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(
      describe(sqlite_vacuum(dry, f.env())),
      R"(wouldApply | 将优化 1 个 Mail/Safari/Messages 数据库 {"databaseCount":1,"skippedCount":1})");
  // Size is tested before the contents are inspected, so the larger file is not even passed to
  // `file`.
  EXPECT_EQ(f.runner.lines_of("file"), std::vector<std::string>{"file " + chat});
}

TEST(SqliteVacuumActionTest, CompactsAndCountsFailures) {
  MaintenanceFixture f;
  f.program_exists("sqlite3");
  std::vector<std::string> dbs{f.home.write("Library/Mail/V10/MailData/Envelope Index", "x"),
                               f.home.write("Library/Messages/chat.db", "x"),
                               f.home.write("Library/Safari/History.db", "x")};
  // The order of dbs is also the expected order of the vacuums. The middle one fails, to show that
  // the database after it is still compacted.
  for (const auto& db : dbs) {
    healthy_database(f, db);
    f.runner.on("sqlite3", {db, "VACUUM;"}, exits(db == dbs[1] ? 1 : 0));
  }
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(
      describe(sqlite_vacuum(run, f.env())),
      R"(warning | 已优化 2 个数据库，1 个失败 {"databaseCount":2,"failedCount":1,"skippedCount":0})");
  std::vector<std::string> vacuums;
  // The page and integrity queries also go through sqlite3, so the vacuums are picked out by their
  // SQL.
  for (const auto& line : f.runner.lines_of("sqlite3"))
    if (line.ends_with("VACUUM;")) vacuums.push_back(line);
  EXPECT_EQ(vacuums, (std::vector<std::string>{"sqlite3 " + dbs[0] + " VACUUM;",
                                               "sqlite3 " + dbs[1] + " VACUUM;",
                                               "sqlite3 " + dbs[2] + " VACUUM;"}));
  f.runner.on("sqlite3", {dbs[1], "VACUUM;"}, exits(0));
  EXPECT_EQ(describe(sqlite_vacuum(run, f.env())),
            R"(applied | 已优化 3 个数据库 {"databaseCount":3,"failedCount":0,"skippedCount":0})");
}

TEST(SqliteVacuumActionTest, RunningAppsOrNoSqliteStopEarly) {
  MaintenanceFixture f;
  f.home.write("Library/Safari/History.db", "x");
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(sqlite_vacuum(dry, f.env())), "skipped | sqlite3 unavailable");
  f.program_exists("sqlite3");
  // A running Safari gives the same warning in a dry run and in an execution. History.db is there,
  // but the empty records below show that the action returns before inspecting it.
  f.process_runs("Safari");
  for (bool dry_run : {true, false}) {
    auto options = dry_run ? MaintenanceFixture::dry_run() : MaintenanceFixture::execution();
    EXPECT_EQ(describe(sqlite_vacuum(options, f.env())),
              "warning | 关闭这些应用后再优化数据库: Safari");
  }
  EXPECT_TRUE(f.runner.lines_of("file").empty());
  EXPECT_TRUE(f.runner.lines_of("sqlite3").empty());
}

TEST(QuarantineActionTest, CountsThenClears) {
  MaintenanceFixture f;
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(quarantine_cleanup(dry, f.env())), "skipped | sqlite3 unavailable");
  f.program_exists("sqlite3");
  // The action first wants sqlite3, then the database file, then a row count above zero. A missing
  // file counts as zero rows and so as already clean, not as skipped.
  EXPECT_EQ(describe(quarantine_cleanup(dry, f.env())),
            R"(alreadyOptimal | Quarantine database already clean {"rowCount":0})");
  std::string db =
      f.home.write("Library/Preferences/com.apple.LaunchServices.QuarantineEventsV2", "x");
  const std::vector<std::string> count{db, "SELECT COUNT(*) FROM LSQuarantineEvent;"};
  const std::vector<std::string> clear{db, "DELETE FROM LSQuarantineEvent; VACUUM;"};
  f.runner.on("sqlite3", count, exits(0, "1234\n"));
  EXPECT_EQ(
      describe(quarantine_cleanup(dry, f.env())),
      R"(wouldApply | 将清理 1234 条 Gatekeeper download tracking history {"rowCount":1234})");
  // The first clearing succeeds and the second exits with 5. The count stays scripted at 1234, so
  // the second run finds rows again and reaches the delete.
  f.runner.on("sqlite3", clear, {exits(0), exits(5)});
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(quarantine_cleanup(run, f.env())),
            R"(applied | Quarantine history cleared (1234 entries) {"rowCount":1234})");
  EXPECT_EQ(describe(quarantine_cleanup(run, f.env())),
            R"(warning | Quarantine database cleanup failed {"rowCount":1234})");
  f.runner.on("sqlite3", count, exits(0, "abc"));
  EXPECT_EQ(describe(quarantine_cleanup(run, f.env())),
            R"(alreadyOptimal | Quarantine database already clean {"rowCount":0})");
  f.home_folder.reset();
  EXPECT_EQ(describe(quarantine_cleanup(run, f.env())), "skipped | 无法定位用户 HOME");
}

TEST(NotificationActionTest, CleansFromFiftyMebibytesInTheAbsoluteUserFolder) {
  MaintenanceFixture f;
  // The folder lies beside the fixture home. The reply below ends in a slash and a newline, and
  // the database must still be found under it.
  std::string user_dir = f.home.mkdir("../darwin-user");
  f.runner.on("getconf", {"DARWIN_USER_DIR"}, exits(0, user_dir + "/\n"));
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(notification_cleanup(dry, f.env())),
            "skipped | Notification Center database not found");
  // 50 * 1048576 is 52428800. One byte less is healthy and the exact value is due for cleaning,
  // although both print as 50.0 MB, so databaseBytes is what tells them apart.
  std::string db = f.home.sparse("../darwin-user/com.apple.notificationcenter/db2/db", 52428799);
  EXPECT_EQ(
      describe(notification_cleanup(dry, f.env())),
      R"(alreadyOptimal | Notification Center database is healthy (50.0 MB) {"databaseBytes":52428799})");
  f.home.sparse("../darwin-user/com.apple.notificationcenter/db2/db", 52428800);
  EXPECT_EQ(
      describe(notification_cleanup(dry, f.env())),
      R"(wouldApply | 将清理 Notification Center database (50.0 MB) {"databaseBytes":52428800})");
  EXPECT_TRUE(f.runner.lines_of("sqlite3").empty());

  f.runner.on("sqlite3", {db, kNotificationCleanupSql}, {exits(0), exits(5)});
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(
      describe(notification_cleanup(run, f.env())),
      R"(applied | Notification Center database cleaned (was 50.0 MB) {"databaseBytes":52428800})");
  EXPECT_EQ(
      describe(notification_cleanup(run, f.env())),
      R"(warning | Notification Center cleanup skipped (database busy or locked) {"databaseBytes":52428800})");
  // Two executions ran but one killall is recorded: it follows the successful cleanup and not the
  // busy one. killall is unscripted and cannot start, so the applied result above also shows that
  // its outcome does not count.
  EXPECT_EQ(f.runner.lines_of("killall"), std::vector<std::string>{"killall NotificationCenter"});
  // Delivery times count from 2001, like the usage database's.
  EXPECT_EQ(std::string(kNotificationCleanupSql),
            "DELETE FROM record WHERE delivered_date < (strftime('%s','now','-30 days') - "
            "strftime('%s','2001-01-01')); VACUUM;");
}

TEST(NotificationActionTest, WithoutAnAbsoluteFolderNothingIsTouched) {
  // A getconf that cannot start, prints nothing or prints a relative path is treated alike. The
  // single recorded run is getconf itself, so neither sqlite3 nor killall is reached even in an
  // execution.
  for (auto reply : {test::cannot_start(), exits(0, ""), exits(0, "relative/dir")}) {
    MaintenanceFixture f;
    f.runner.on("getconf", {"DARWIN_USER_DIR"}, reply);
    auto run = MaintenanceFixture::execution();
    EXPECT_EQ(describe(notification_cleanup(run, f.env())),
              "skipped | Notification Center database not found");
    EXPECT_EQ(f.runner.runs.size(), 1u);
  }
}

TEST(KnowledgeActionTest, CountsTheLogFilesAndLeavesThemToSqlite) {
  MaintenanceFixture f;
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(coreduet_cleanup(dry, f.env())), "skipped | Knowledge database not found");
  const std::string base = "Library/Application Support/Knowledge/knowledgeC.db";
  std::string db = f.home.sparse(base, 90 * 1048576ull);
  EXPECT_EQ(
      describe(coreduet_cleanup(dry, f.env())),
      R"(alreadyOptimal | Knowledge database is healthy (90.0 MB) {"databaseBytes":94371840})");
  // The measured size is the database plus its -wal: 90 MiB alone is healthy, and 20 MiB of log
  // makes 110 MiB, or 115343360 bytes, which is due for cleaning.
  f.home.sparse(base + "-wal", 20 * 1048576ull);
  EXPECT_EQ(describe(coreduet_cleanup(dry, f.env())),
            R"(wouldApply | 将清理 Knowledge database (110.0 MB) {"databaseBytes":115343360})");
  f.runner.on("sqlite3", {db, kKnowledgeCleanupSql}, {exits(0), test::cannot_start()});
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(coreduet_cleanup(run, f.env())),
            R"(applied | Knowledge database cleaned (was 110.0 MB) {"databaseBytes":115343360})");
  EXPECT_EQ(
      describe(coreduet_cleanup(run, f.env())),
      R"(warning | Knowledge database cleanup skipped (database busy or locked) {"databaseBytes":115343360})");
  // The log can hold transactions not yet moved into the database, so deleting it could lose data;
  // the action must leave it to SQLite.
  EXPECT_TRUE(path_exists(db + "-wal"));
  f.home_folder.reset();
  EXPECT_EQ(describe(coreduet_cleanup(run, f.env())), "skipped | 无法定位用户 HOME");
}

}  // namespace
}  // namespace pt
