/*
 * Checks the clean history export from the inside out: first the report text built from an entry
 * in memory, then the command that looks an entry up by id and writes that text to a file, and
 * last the command that answers the stored history as JSON. The command tests share data with the
 * handlers through the history file in a temporary home, which they fill with append_clean_history
 * or overwrite with unusable text. An entry must be appended before an export can find it, and its
 * completion time must fall within the retention, so successful exports use an entry stamped with
 * the current time.
 */
#include "commands/export/clean_history_report.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/command_handlers.hpp"
#include "lib/clean_history_store.hpp"
#include "support/command_context.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened yields an empty string, so a missing export fails the caller's text
// check instead of throwing.
std::string read_all(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The numbers agree with each other: 1024 + 512 gives the 1536 freed bytes, and two items plus one
// failure give the count of 3. The second item has no rule id or version, which makes the report
// print "rule=-@-" for it. Keep these in step with the literal text expected below.
CleanHistoryEntry full_entry() {
  CleanHistoryEntry e;
  e.id = "0b0c7a8e-1f2d-4c3b-9a8e-7d6c5b4a3f21";
  e.kind = "clean";
  e.title = "智能清理";
  e.completed_at = "2026-05-09T10:11:12.5+00:00";
  e.freed_bytes = 1536;
  e.item_count = 3;
  e.succeeded_count = 2;
  e.failed_count = 1;
  e.items = {{"c:/h/a", "a.log", "~/a.log", 1024, Safety::safe, "cache", "r1", "1.0.0"},
             {"c:/h/b", "b", "~/b", 512, Safety::careful, "log", std::nullopt, std::nullopt}};
  e.failures = {make_clean_failure("c:/h/x", "~/x", "路径已不存在")};
  e.rules = {{"r1", "1.0.0", 2}};
  return e;
}

TEST(CleanHistoryReport, WritesEveryLineInOrder) {
  EXPECT_EQ(clean_history_report_text(full_entry()),
            "Pellacor Tarnel 清理报告\n"
            "记录 ID: 0b0c7a8e-1f2d-4c3b-9a8e-7d6c5b4a3f21\n"
            "类型: clean\n"
            "标题: 智能清理\n"
            "完成时间: 2026-05-09T10:11:12.5+00:00\n"
            "释放空间: 1536 bytes\n"
            "项目数: 3\n"
            "成功: 2\n"
            "失败: 1\n"
            "\n"
            "成功项\n"
            "- a.log | 1024 bytes | safe | cache | rule=r1@1.0.0 | ~/a.log\n"
            "- b | 512 bytes | careful | log | rule=-@- | ~/b\n"
            "\n"
            "失败项\n"
            "- c:/h/x | 路径已不存在 | ~/x\n"
            "\n"
            "涉及规则版本\n"
            "- r1@1.0.0 | 2 项\n"
            "\n"
            "客服排查信息\n"
            "- 请同时附上当天运行日志。\n"
            "- 若用户质疑删除内容，优先核对成功项路径、失败原因和规则版本。");
}

TEST(CleanHistoryReport, AnOlderEntryGetsThePlaceholders) {
  CleanHistoryEntry e = full_entry();
  // Only the lists are emptied; the counters still say 2 succeeded and 1 failed. The placeholders
  // therefore have to follow from the empty lists, not from the counts.
  e.items.clear();
  e.failures.clear();
  e.rules.clear();
  std::string text = clean_history_report_text(e);
  EXPECT_NE(text.find("成功项\n- 旧版本记录未保存成功项明细\n"), std::string::npos);
  EXPECT_NE(text.find("失败项\n- 无\n"), std::string::npos);
  EXPECT_NE(text.find("涉及规则版本\n- 无规则引用或旧版本记录未保存\n"), std::string::npos);
}

TEST(CleanHistoryReport, ControlCharactersCannotForgeLines) {
  CleanHistoryEntry e = full_entry();
  // Mixes line breaks, a tab, ESC, DEL and the two-byte UTF-8 form of U+0085. Each must come out
  // as visible escape text, while the ordinary " | " inside the name stays as it is.
  e.items[0].name = "evil\n- forged | 0 bytes\r\t\x1b[2J\x7f\xc2\x85";
  e.failures[0].reason = "bad\nline";
  std::string text = clean_history_report_text(e);
  EXPECT_NE(text.find("- evil\\n- forged | 0 bytes\\r\\t\\u001b[2J\\u007f\\u0085 | 1024 bytes"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("| bad\\nline |"), std::string::npos);
  // The untouched entry gives the reference number of lines, so a raw newline surviving in any
  // field would raise the count.
  std::string plain = clean_history_report_text(full_entry());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
            std::count(plain.begin(), plain.end(), '\n'));
}

struct ReportCommand : ::testing::Test {
  test::TempHome home;
  AppContext ctx = test::make_command_context();

  Result<Json> run(const std::string& id, const std::string& output) {
    return test::call_command(ctx, cmd_export_clean_history_report, "export_clean_history_report",
                              Json{{"entryId", id}, {"outputPath", output}});
  }
  // Keeps the id of full_entry(), so tests can still export by that id, but moves the completion
  // time to now because the fixed date there would age out of the retention.
  CleanHistoryEntry recent() {
    CleanHistoryEntry e = full_entry();
    e.completed_at = rfc3339_utc(std::chrono::system_clock::now());
    return e;
  }
};

TEST_F(ReportCommand, WritesToTheTrimmedPathAndAnswersIt) {
  ASSERT_TRUE(append_clean_history(recent(), history_retention(ctx)));
  std::string out = home.root() + "/exports/deep/r.txt";
  // U+3000 is an ideographic space of three bytes in UTF-8, so trimming ASCII blanks alone would
  // leave it in the file name.
  auto r = run(full_entry().id, "  " + out + "\u3000");
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, Json(out));
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  EXPECT_EQ(read_all(out).rfind("Pellacor Tarnel 清理报告\n记录 ID: ", 0), 0u);
}

TEST_F(ReportCommand, ARelativeNameIsWrittenInTheWorkingFolder) {
  ASSERT_TRUE(append_clean_history(recent(), history_retention(ctx)));
  char old[4096];
  ASSERT_TRUE(::getcwd(old, sizeof old));
  ASSERT_EQ(::chdir(home.root().c_str()), 0);
  auto r = run(full_entry().id, " r.txt ");
  bool written = fs::exists(home.root() + "/r.txt");
  // The working folder belongs to the whole process, and a failed ASSERT leaves the test at once.
  // It is restored before the answer is checked so that later tests do not run inside the
  // temporary home.
  ASSERT_EQ(::chdir(old), 0);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(*r, Json("r.txt"));
  EXPECT_TRUE(written);
}

TEST_F(ReportCommand, ErrorsComeInTheirOrder) {
  // A blank path is refused before the history is read, even a damaged one.
  ASSERT_TRUE(create_dirs(*app_data_dir()));
  std::ofstream(*app_data_file(kCleanHistoryFile)) << "{broken";
  auto blank = run("x", " \t ");
  ASSERT_FALSE(blank);
  EXPECT_EQ(blank.error(), "请选择导出路径");
  // The damaged file is still in place here: unreadable history counts as having no entries, so
  // the answer is "not found" and not a parse error.
  auto unknown = run(full_entry().id, home.root() + "/r.txt");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "找不到清理记录");

  fs::remove(*app_data_file(kCleanHistoryFile));
  CleanHistoryEntry expired = full_entry();
  expired.completed_at = "2020-01-01T00:00:00Z";
  // The wide limit of 10000 lets the append keep an entry from 2020. The export then applies the
  // command's own retention, under which the same entry is reported as not found.
  ASSERT_TRUE(append_clean_history(expired, {std::chrono::system_clock::now(), 10000}));
  auto old = run(expired.id, home.root() + "/r.txt");
  ASSERT_FALSE(old);
  EXPECT_EQ(old.error(), "找不到清理记录");

  ASSERT_TRUE(append_clean_history(recent(), history_retention(ctx)));
  // A regular file stands where the parent folder should be, so the failure comes from creating
  // the folder. In the next case the parent exists and the target itself is a folder, which moves
  // the failure to the write.
  std::string file = home.write("blocker", "x");
  auto no_dir = run(full_entry().id, file + "/r.txt");
  ASSERT_FALSE(no_dir);
  EXPECT_EQ(no_dir.error(), "创建导出目录失败: File exists (os error 17)");
  fs::create_directories(home.root() + "/a-folder");
  auto on_dir = run(full_entry().id, home.root() + "/a-folder");
  ASSERT_FALSE(on_dir);
  EXPECT_EQ(on_dir.error(), "写入清理报告失败: Is a directory (os error 21)");
}

TEST_F(ReportCommand, ArgumentsAreRequired) {
  auto r = test::call_command(ctx, cmd_export_clean_history_report, "export_clean_history_report",
                              Json{{"outputPath", "x"}});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "invalid args `entryId` for command `export_clean_history_report`: command "
            "export_clean_history_report missing required key entryId");
}

TEST(GetCleanHistory, AnswersTheHistoryOrAnEmptyList) {
  test::TempHome home;
  AppContext ctx = test::make_command_context();
  auto empty = test::call_command(ctx, cmd_get_clean_history, "get_clean_history");
  ASSERT_TRUE(empty);
  EXPECT_EQ(*empty, Json::array());
  CleanHistoryEntry e = full_entry();
  e.completed_at = rfc3339_utc(std::chrono::system_clock::now());
  ASSERT_TRUE(append_clean_history(e, history_retention(ctx)));
  auto one = test::call_command(ctx, cmd_get_clean_history, "get_clean_history");
  ASSERT_TRUE(one);
  EXPECT_EQ(*one, clean_history_to_json({e}));
  // Valid JSON of the wrong shape, an object instead of a list, also has to read as an empty
  // history.
  std::ofstream(*app_data_file(kCleanHistoryFile), std::ios::trunc) << "{}";
  EXPECT_EQ(*test::call_command(ctx, cmd_get_clean_history, "get_clean_history"), Json::array());
}

}  // namespace
}  // namespace pt
