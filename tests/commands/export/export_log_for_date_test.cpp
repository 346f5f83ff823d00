/*
 * Runs the daily log export by its command name against log files in a temporary home, then
 * compares the answer and the bytes on disk. A successful call answers the trimmed output path and
 * leaves a copy of the log there; a refused one answers a text that shows which check stopped it.
 * The expected texts depend on the order of the checks: the date, the existence of that day's log,
 * the output path, the folder, and last the copy.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::TempHome;
using test::TestContext;

const char* kLogs = "Library/Application Support/com.varlo.pellacor/logs/";

Result<Json> export_log(TestContext& t, const std::string& date, const std::string& output) {
  return t.call("export_log_for_date", Json::object({{"date", date}, {"outputPath", output}}));
}

TEST(ExportLogForDate, Answers) {
  TempHome home;
  std::string day = home.write(std::string(kLogs) + "2026-05-06.txt", "line one\nline two\n");
  std::string nested = home.path("out/a/b/log.txt");
  // Dates are trimmed and may omit leading zeros, so "2026-5-6" finds 2026-05-06.txt, but they
  // must name a real day with nothing after it.
  struct Case {
    std::string date;
    std::string output;
    Result<Json> answer;
  } cases[] = {
      {" 2026-05-06 ", " " + nested + "\u3000", Json(nested)},
      {"2026-5-6", home.path("short.txt"), Json(home.path("short.txt"))},
      {"2026-02-30", nested, fail("请选择有效日期")},
      {"2026-13-01", nested, fail("请选择有效日期")},
      {"2026/05/06", nested, fail("请选择有效日期")},
      {"2026-05-06x", nested, fail("请选择有效日期")},
      {"", nested, fail("请选择有效日期")},
      {"2026-05-07", nested, fail("没有找到 2026-05-07 的日志")},
      {"2026-05-06", "  ", fail("请选择导出位置")},
      {"2026-05-07", "  ", fail("没有找到 2026-05-07 的日志")},    // the file check comes first
      {"2024-02-29", nested, fail("没有找到 2024-02-29 的日志")},  // a real leap day
  };
  // The context is new for each case while the home is shared, so the file the first case writes
  // to nested is still there when the refused cases name it again.
  for (const auto& c : cases) {
    TestContext t;
    auto answer = export_log(t, c.date, c.output);
    EXPECT_EQ(answer, c.answer) << c.date << " -> " << c.output;
  }
  EXPECT_EQ(read_file(nested).value(), "line one\nline two\n");
  EXPECT_EQ(read_file(home.path("short.txt")).value(), "line one\nline two\n");
  EXPECT_EQ(read_file(day).value(), "line one\nline two\n");
}

TEST(ExportLogForDate, ReplacesAnExistingFile) {
  TempHome home;
  TestContext t;
  home.write(std::string(kLogs) + "2026-05-06.txt", "short");
  // The old content is longer than the new five bytes, so a write that did not drop the old tail
  // would show.
  std::string out = home.write("out.txt", "a much longer old content");
  ASSERT_TRUE(export_log(t, "2026-05-06", out));
  EXPECT_EQ(read_file(out).value(), "short");
}

TEST(ExportLogForDate, OntoItsOwnSourceLosesNothing) {
  TempHome home;
  TestContext t;
  std::string day = home.write(std::string(kLogs) + "2026-05-06.txt", "keep me\n");
  symlink(day.c_str(), home.path("link.txt").c_str());
  link(day.c_str(), home.path("hard.txt").c_str());
  // The source is named directly, through a symbolic link, through a hard link and with "./" in
  // the path. Truncating the target before reading would empty the log in such cases, and
  // comparing path strings would miss the aliases.
  for (const std::string& out : {day, home.path("link.txt"), home.path("hard.txt"),
                                 home.path(std::string(kLogs) + "./2026-05-06.txt")}) {
    auto answer = export_log(t, "2026-05-06", out);
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(*answer, out);
    EXPECT_EQ(read_file(day).value(), "keep me\n") << out;
  }
}

TEST(ExportLogForDate, FolderAndCopyFailures) {
  TempHome home;
  TestContext t;
  home.write(std::string(kLogs) + "2026-05-06.txt", "x");
  std::string blocker = home.write("blocker", "");
  auto answer = export_log(t, "2026-05-06", blocker + "/sub/out.txt");
  EXPECT_EQ(answer, Result<Json>(fail("无法创建导出目录: File exists (os error 17)")));
  std::string dir = home.mkdir("a-folder");
  answer = export_log(t, "2026-05-06", dir);
  EXPECT_EQ(answer, Result<Json>(fail("导出日志失败: Is a directory (os error 21)")));
}

}  // namespace
}  // namespace pt
