/*
 * Checks maintenance actions that refresh caches and system services, by comparing status, text
 * and metrics as one string. Each test prepares files, running programs and scripted replies in a
 * fixture, then calls an action as a dry run, as an execution or as both. The recorded commands
 * show what was started, and snapshots of the file tree show what was removed. A reply given as a
 * list is used up one entry per call, so the order of calls within a test matters.
 */
#include "system_optimization/cache_service_actions.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/tree_snapshot.hpp"
#include "system_optimization/maintenance_fixture.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

using test::describe;
using test::exits;
using test::MaintenanceFixture;

// The folder holds 5 bytes and the file 3, which gives cacheBytes 8. One of the three caches is
// absent; it adds nothing to the size and is not counted as removed.
TEST(CacheRefreshActionTest, MeasuresThenRefreshesAndRemovesTheThreeCaches) {
  MaintenanceFixture f;
  f.home.write("Library/Caches/com.apple.QuickLook.thumbnailcache/index.sqlite", "12345");
  f.home.write("Library/Caches/com.apple.iconservices.store", "123");
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(cache_refresh(dry, f.env())),
            R"(wouldApply | 将刷新 QuickLook thumbnails 与 icon services cache {"cacheBytes":8})");
  // A dry run measures but starts no program.
  EXPECT_TRUE(f.runner.runs.empty());
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(
      describe(cache_refresh(run, f.env())),
      R"(applied | QuickLook 与 icon services cache 已刷新，清理 2 项 {"cacheBytes":8,"removedCount":2})");
  // The order is part of the check: the cache is reset first, then the generators.
  EXPECT_EQ(f.runner.lines(), (std::vector<std::string>{"qlmanage -r cache", "qlmanage -r"}));
  EXPECT_FALSE(path_exists(f.home.path("Library/Caches/com.apple.QuickLook.thumbnailcache")));

  // No caches and no home: still refreshed, nothing removed.
  f.home_folder.reset();
  EXPECT_EQ(
      describe(cache_refresh(run, f.env())),
      R"(applied | QuickLook 与 icon services cache 已刷新，清理 0 项 {"cacheBytes":0,"removedCount":0})");
}

// Removal must take away the link and not follow it. Otherwise a link in the cache folder could
// empty a folder elsewhere.
TEST(CacheRefreshActionTest, ACacheLinkedOutsideIsUnlinkedAndItsTargetKept) {
  MaintenanceFixture f;
  f.home.write("../outside/thumb.db", "keep");
  auto before = test::tree_snapshot(path_join(f.home.root(), "outside"));
  f.home.mkdir("Library/Caches");
  std::string link = f.home.path("Library/Caches/com.apple.iconservices");
  ASSERT_EQ(::symlink(path_join(f.home.root(), "outside").c_str(), link.c_str()), 0);
  auto run = MaintenanceFixture::execution();
  auto outcome = cache_refresh(run, f.env());
  // The metric holds one of several types, and asking for the wrong one throws, so this also pins
  // the unsigned 64-bit type.
  EXPECT_EQ(std::get<std::uint64_t>(outcome.metrics.at("removedCount")), 1u);
  EXPECT_EQ(test::tree_snapshot(path_join(f.home.root(), "outside")), before);
}

// The numbers are the exit codes of the full registration and of the smaller one without the
// system domain. Either success gives the same answer; the warning needs both to fail.
TEST(LaunchServicesActionTest, FullRegistrationThenTheFallback) {
  struct Case {
    int full, fallback;
    const char* expected;
  } cases[] = {
      {0, 1, "applied | LaunchServices 已修复，文件关联已刷新"},
      {1, 0, "applied | LaunchServices 已修复，文件关联已刷新"},
      {1, 1, "warning | LaunchServices 重建失败"},
  };
  for (const auto& c : cases) {
    MaintenanceFixture f;
    // Only the second location exists.
    const std::string& program = f.paths.lsregister[1];
    // The fixture writes relative to the home folder, while the program path is absolute. Cutting
    // off the leading system folder and putting "../system" in front turns one into the other, so
    // the file lands exactly where the action looks for it.
    f.home.write("../system" + program.substr(path_join(f.home.root(), "system").size()), "");
    ASSERT_TRUE(path_exists(program));
    f.runner.on(program, {"-r", "-f", "-domain", "local", "-domain", "user", "-domain", "system"},
                exits(c.full));
    f.runner.on(program, {"-r", "-f", "-domain", "local", "-domain", "user"}, exits(c.fallback));
    auto dry = MaintenanceFixture::dry_run();
    EXPECT_EQ(describe(launch_services_rebuild(dry, f.env())),
              "wouldApply | 将重建 LaunchServices 数据库");
    EXPECT_TRUE(f.runner.runs.empty());
    auto run = MaintenanceFixture::execution();
    EXPECT_EQ(describe(launch_services_rebuild(run, f.env())), c.expected);
    ASSERT_GE(f.runner.runs.size(), 2u);
    // The clean-up comes before any registration. No reply is scripted for it, so the outcomes
    // above depend on the registrations.
    EXPECT_EQ(f.runner.runs[0].line(), program + " -gc");
    // Two commands when the full registration succeeds, three when the fallback is needed; a
    // fallback that always ran would fail the first case.
    EXPECT_EQ(f.runner.runs.size(), c.full == 0 ? 2u : 3u);
  }
  // With neither location present the action warns, even in a dry run, because there is no program
  // to start.
  MaintenanceFixture none;
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(launch_services_rebuild(dry, none.env())), "warning | lsregister not found");
}

TEST(FontCacheActionTest, RunningBrowsersStopTheRebuild) {
  for (bool dry : {true, false}) {
    MaintenanceFixture f;
    // Arc is set up before Safari but named after it in the message, so the names follow the
    // action's own table.
    f.process_runs("Arc");
    f.process_runs("Safari");
    auto options = dry ? MaintenanceFixture::dry_run() : MaintenanceFixture::execution();
    EXPECT_EQ(describe(font_cache_rebuild(options, f.env())),
              "warning | 浏览器仍在运行，跳过字体缓存重建: Safari, Arc");
    // The search does not stop at the first running browser: 11 names are asked about, so that the
    // message can list each one found.
    EXPECT_EQ(f.runner.lines_of("pgrep").size(), 11u);
    EXPECT_TRUE(f.runner.lines_of("sudo").empty());
  }
  MaintenanceFixture f;
  // The first call takes exit code 0 and the second 1, so one fixture covers success and failure
  // in that order.
  f.runner.on("sudo", {"-n", "atsutil", "databases", "-remove"}, {exits(0), exits(1)});
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(font_cache_rebuild(run, f.env())),
            "applied | Font cache 已清理，系统会自动重建");
  EXPECT_EQ(describe(font_cache_rebuild(run, f.env())), "warning | 字体缓存清理失败");
}

// Three entries qualify: a.db, sub/b.db and the link e.db. c.DB has the wrong case, d.db-wal has
// another extension, and x.db lies behind a link that is not entered.
TEST(DockRefreshActionTest, RemovesOnlyTheDatabasesOfTheDockFolder) {
  MaintenanceFixture f;
  f.home.write("Library/Application Support/Dock/a.db", "1");
  f.home.write("Library/Application Support/Dock/sub/b.db", "2");
  f.home.write("Library/Application Support/Dock/c.DB", "3");
  f.home.write("Library/Application Support/Dock/d.db-wal", "4");
  // A link to a folder outside is not entered; a link named like a database is
  // removed as a link.
  f.home.write("../outside/x.db", "keep");
  f.home.write("../outside/y.db", "keep");
  std::string outside = path_join(f.home.root(), "outside");
  auto before = test::tree_snapshot(outside);
  ASSERT_EQ(::symlink(outside.c_str(), f.home.path("Library/Application Support/Dock/out").c_str()),
            0);
  ASSERT_EQ(::symlink(path_join(outside, "y.db").c_str(),
                      f.home.path("Library/Application Support/Dock/e.db").c_str()),
            0);

  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(dock_refresh(dry, f.env())),
            R"(wouldApply | 将刷新 Dock 并清理 3 个 Dock DB {"databaseCount":3})");
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(dock_refresh(run, f.env())),
            R"(applied | Dock 已刷新 {"databaseCount":3,"removedCount":3})");
  // The Dock is restarted once, however many databases were removed.
  EXPECT_EQ(f.runner.lines(), std::vector<std::string>{"killall Dock"});
  // The folder sub stays although it is now empty, since files and links are removed but folders
  // are not. The link to the outside folder also stays, as its name is not that of a database.
  EXPECT_EQ(
      test::tree_snapshot(f.home.path("Library/Application Support/Dock")),
      (std::map<std::string, std::string>{
          {"c.DB", "file:3"}, {"d.db-wal", "file:4"}, {"out", "link:" + outside}, {"sub", "dir"}}));
  EXPECT_EQ(test::tree_snapshot(outside), before);

  // Having no databases is no reason to skip, because the Dock would still be restarted. Without a
  // home folder there is nowhere to look, so the action is skipped.
  MaintenanceFixture empty;
  EXPECT_EQ(describe(dock_refresh(dry, empty.env())),
            R"(wouldApply | 将刷新 Dock 并清理 0 个 Dock DB {"databaseCount":0})");
  empty.home_folder.reset();
  EXPECT_EQ(describe(dock_refresh(dry, empty.env())), "skipped | 无法定位用户 HOME");
}

// The reading is taken in a dry run too, since the answer depends on it; purge is left to an
// execution.
TEST(MemoryPressureActionTest, PurgesOnlyUnderPressure) {
  MaintenanceFixture f;
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(memory_pressure_relief(dry, f.env())),
            "skipped | memory_pressure unavailable");
  f.program_exists("memory_pressure");
  f.runner.on("memory_pressure", {"-Q"}, exits(0, "System-wide memory free percentage: 62%"));
  EXPECT_EQ(describe(memory_pressure_relief(dry, f.env())),
            R"(alreadyOptimal | Memory pressure already optimal {"pressureHigh":false})");
  // A new reply for the same command replaces the earlier one, so the next call sees high
  // pressure.
  f.runner.on("memory_pressure", {"-Q"},
              exits(0, "The system memory pressure level is WARN... Warning"));
  EXPECT_EQ(describe(memory_pressure_relief(dry, f.env())),
            R"(wouldApply | 内存压力较高，将释放 inactive memory {"pressureHigh":true})");
  // Both executions find high pressure and differ just in the exit code of purge. The metric stays
  // true in both, as it records the state found and not the result.
  f.runner.on("sudo", {"-n", "purge"}, {exits(0), exits(1)});
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(memory_pressure_relief(run, f.env())),
            R"(applied | Inactive memory 已释放 {"pressureHigh":true})");
  EXPECT_EQ(describe(memory_pressure_relief(run, f.env())),
            R"(warning | 释放 inactive memory 失败 {"pressureHigh":true})");
}

TEST(PeriodicActionTest, AgeOfTheDailyLogDecides) {
  struct Case {
    std::optional<double> age_days;  // none: the log is missing
    // Seven days is the first age that counts as stale. A missing log is treated as 8 days old,
    // one day past that point, so the scripts would run on a machine that has never run them.
    const char* dry;
  } cases[] = {
      {6.0, R"(alreadyOptimal | Periodic maintenance already current (6d ago) {"ageDays":6})"},
      {7.0,
       R"(wouldApply | Periodic maintenance is stale; daily/weekly/monthly scripts would run {"ageDays":7})"},
      {std::nullopt,
       R"(wouldApply | Periodic maintenance is stale; daily/weekly/monthly scripts would run {"ageDays":8})"},
  };
  for (const auto& c : cases) {
    MaintenanceFixture f;
    f.program_exists("periodic");
    std::string log = f.home.path("daily.out");
    if (c.age_days) {
      f.home.write("daily.out", "x");
      f.home.age("daily.out", *c.age_days);
    }
    // The variable points the action at a log in the test home.
    f.variables["ZORV_PERIODIC_LOG"] = log;
    auto dry = MaintenanceFixture::dry_run();
    EXPECT_EQ(describe(periodic_maintenance(dry, f.env())), c.dry);
  }
  // Without the variable the system's daily log is read.
  MaintenanceFixture f;
  f.program_exists("periodic");
  f.home.write("../system/var/log/daily.out", "x");
  // The failing reply is in place from the start, but the first execution does not reach it: a log
  // written just now is current, so an execution with nothing to do stays alreadyOptimal. It is
  // used once the log is made 10 days old.
  f.runner.on("sudo", {"-n", "periodic", "daily", "weekly", "monthly"}, exits(1));
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(periodic_maintenance(run, f.env())),
            R"(alreadyOptimal | Periodic maintenance already current (0d ago) {"ageDays":0})");
  f.home.age("../system/var/log/daily.out", 10);
  EXPECT_EQ(describe(periodic_maintenance(run, f.env())),
            R"(warning | Periodic maintenance failed {"ageDays":10})");
  // In this fixture the program was not set up. That is checked for first, so no age is reported.
  MaintenanceFixture g;
  EXPECT_EQ(describe(periodic_maintenance(run, g.env())),
            "skipped | Periodic maintenance skipped (not available)");
}

TEST(DiskVerifyActionTest, RunsOnlyWhenEnabledInAnExecution) {
  MaintenanceFixture f;
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(disk_verify(dry, f.env())),
            "skipped | Disk verify skipped (set enableDiskVerify to enable)");
  // Enabling the check is not enough in a dry run. It is skipped with its own text and, as the
  // next lines show, without starting diskutil.
  dry.enable_disk_verify = true;
  EXPECT_EQ(describe(disk_verify(dry, f.env())), "skipped | Disk verify skipped in dry-run");
  EXPECT_TRUE(f.runner.runs.empty());

  auto run = MaintenanceFixture::execution();
  run.enable_disk_verify = true;
  // No reply is set for diskutil yet, and the action reports that as a check that could not run,
  // apart from one that found problems.
  EXPECT_EQ(describe(disk_verify(run, f.env())), "warning | Disk verify could not run");
  // The replies are used in order. The OK sentence wins even though "error" follows on the next
  // line; the second reply is reported as disk issues; an empty answer with exit code 0 counts as
  // complete but without the OK text.
  f.runner.on("diskutil", {"verifyVolume", "/"},
              {exits(0, "The volume appears to be OK\nerror"), exits(8, "Invalid key length"),
               exits(0, "")});
  EXPECT_EQ(describe(disk_verify(run, f.env())), "alreadyOptimal | Disk filesystem verified OK");
  EXPECT_EQ(describe(disk_verify(run, f.env())),
            "warning | Disk issues detected; run sudo diskutil repairVolume /");
  EXPECT_EQ(describe(disk_verify(run, f.env())), "alreadyOptimal | Disk verify complete");
  // Repair is suggested in the text but never started, and the check itself runs without sudo.
  EXPECT_TRUE(f.runner.lines_of("sudo").empty());
}

}  // namespace
}  // namespace pt
