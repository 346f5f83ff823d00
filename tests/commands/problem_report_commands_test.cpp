/*
 * Exercises the commands that hand something to the desktop: the problem report mail, the system
 * settings pages and revealing a file. A recording launcher takes the place of the real one, so
 * the tests read back what would have been opened and choose whether opening succeeds. The report
 * command logs the request, copies the day's log into the support folder, tries a mail draft with
 * the copy attached and then falls back to a mailto link. Launcher outcomes and recordings persist
 * within a test, so later steps build on earlier ones.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "commands/command_handlers.hpp"
#include "lib/problem_report.hpp"
#include "support/command_context.hpp"
#include "support/recording_launcher.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

using test::call_command;

class ProblemReportTest : public ::testing::Test {
 protected:
  test::TempHome home;
  // Shared with the context: the command records into it, and the test reads it or sets the next
  // outcome.
  std::shared_ptr<test::RecordingLauncher> launcher = std::make_shared<test::RecordingLauncher>();
  AppContext ctx = test::make_command_context(nullptr, launcher);
  const std::string data = home.path("Library/Application Support/com.varlo.pellacor");
  // The local date, because it appears in the name of the copied log and in the mail subject.
  std::string today() const { return format_local(std::chrono::system_clock::now(), "%Y-%m-%d"); }
  // Counts occurrences, which equals the number of lines when the text appears once per line. The
  // search resumes one byte after each hit, so overlapping hits count too: "aa" is found twice in
  // "aaa".
  std::size_t count_lines(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto pos = text.find(needle); pos != std::string::npos; pos = text.find(needle, pos + 1))
      ++n;
    return n;
  }
};

TEST_F(ProblemReportTest, CopiesTodaysLogAndOpensADraftWithIt) {
  auto answer = call_command(ctx, cmd_prepare_problem_report, "prepare_problem_report");
  ASSERT_TRUE(answer) << answer.error();
  std::string copy = data + "/support/pellacor-tarnel-log-" + today() + ".txt";
  EXPECT_EQ(to_compact(*answer), to_compact(Json{{"supportEmail", "support@pellacor.app"},
                                                 {"logPath", copy},
                                                 {"mailOpened", true},
                                                 {"message", "已打开邮件草稿，并附上当天日志。"}}));
  ASSERT_EQ(launcher->drafts.size(), 1u);
  EXPECT_EQ(launcher->drafts[0].to, "support@pellacor.app");
  EXPECT_EQ(launcher->drafts[0].subject, "Pellacor Tarnel 问题反馈 " + today());
  EXPECT_EQ(launcher->drafts[0].body, "请描述你遇到的问题：\n\n");
  EXPECT_EQ(launcher->drafts[0].attachment, copy);
  // The mailto link is tried only after the draft fails.
  EXPECT_TRUE(launcher->urls.empty());
  std::string text = *read_file(copy);
  // The request is logged before the copy is made, so the copy already contains its own request
  // line.
  EXPECT_EQ(count_lines(text, " INFO  frontend support                  Problem report requested"),
            1u);

  // A second report on the same day overwrites the copy with the day's current log.
  ASSERT_TRUE(call_command(ctx, cmd_prepare_problem_report, "prepare_problem_report"));
  // The day's log now holds both requests. A count of one would mean the old copy was kept, and
  // three that the log was appended to it.
  EXPECT_EQ(count_lines(*read_file(copy), "Problem report requested"), 2u);
}

TEST_F(ProblemReportTest, FallsBackToAMailtoLinkAndStillAnswersWhenNothingOpens) {
  // Makes the draft fail while links still open, so the command must take its second route and
  // still report that mail opened.
  launcher->mail_outcome = fail(kLaunchFailed);
  auto answer = call_command(ctx, cmd_prepare_problem_report, "prepare_problem_report");
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["mailOpened"], true);
  ASSERT_EQ(launcher->urls.size(), 1u);
  std::string copy = (*answer)["logPath"];
  // The link cannot carry an attachment, so the body names the copied file and asks the user to
  // attach it. Spaces become %20, and each byte of a Chinese character is encoded separately.
  EXPECT_EQ(launcher->urls[0],
            "mailto:support@pellacor.app?subject=Pellacor%20Tarnel%20%E9%97%AE%E9%A2%98%E5%8F%8D%"
            "E9%A6%88%20" +
                today() + "&body=" +
                percent_encode("请描述你遇到的问题：\n\n\n当天日志已准备好：" + copy +
                               "\n如果邮件客户端没有自动附上附件，请将这个文件附上后发送。"));
  // Two line breaks end the prompt and one more begins the note about the log, giving three in a
  // row.
  EXPECT_NE(launcher->urls[0].find("%0A%0A%0A"), std::string::npos);

  // The draft outcome is still set to fail, so now neither route works. The report still counts as
  // prepared, because the copied log is there for the user to send by hand.
  launcher->url_outcome = fail("No such file or directory (os error 2)");
  answer = call_command(ctx, cmd_prepare_problem_report, "prepare_problem_report");
  ASSERT_TRUE(answer);
  EXPECT_EQ((*answer)["mailOpened"], false);
  EXPECT_EQ((*answer)["message"], "当天日志已准备好，但邮件客户端未能自动打开。");
  EXPECT_TRUE(std::filesystem::exists(copy));
}

TEST_F(ProblemReportTest, LogFolderThatIsAFileRejectsBeforeAnyCopy) {
  // A plain file where the log folder belongs makes logging impossible, so the command fails at
  // its first step.
  home.write("Library/Application Support/com.varlo.pellacor/logs", "not a folder");
  auto answer = call_command(ctx, cmd_prepare_problem_report, "prepare_problem_report");
  ASSERT_FALSE(answer);
  // 17 is "file exists" and 20 is "not a directory"; which one appears depends on the system call
  // that meets the file first.
  EXPECT_TRUE(answer.error().ends_with("(os error 17)") ||
              answer.error().ends_with("(os error 20)"))
      << answer.error();
  EXPECT_FALSE(std::filesystem::exists(data + "/support"));
  EXPECT_TRUE(launcher->drafts.empty());
}

TEST_F(ProblemReportTest, PercentEncodingKeepsOnlyUnreservedBytes) {
  // The slash is encoded as well, as %2F, and 问 becomes its three UTF-8 bytes E9 97 AE.
  EXPECT_EQ(percent_encode("Az09-._~ /\n?&=问"), "Az09-._~%20%2F%0A%3F%26%3D%E9%97%AE");
}

// A different letter case, a trailing space or an empty target matches no page and opens the
// settings application without one; it is not an error.
TEST_F(ProblemReportTest, SystemSettingsTargetsMatchExactly) {
  struct Case {
    const char* target;
    const char* url;
  } cases[] = {
      {"login-items", "x-apple.systempreferences:com.apple.LoginItems-Settings.extension"},
      {"notifications", "x-apple.systempreferences:com.apple.Notifications-Settings.extension"},
      {"full-disk-access",
       "x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"},
      {"Full-Disk-Access", "x-apple.systempreferences:"},
      {"full-disk-access ", "x-apple.systempreferences:"},
      {"", "x-apple.systempreferences:"},
  };
  for (const auto& c : cases) {
    auto answer = call_command(ctx, cmd_open_system_settings, "open_system_settings",
                               Json{{"target", c.target}});
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->is_null());
    // The launcher keeps the links from earlier cases too, so only the last one belongs to this
    // case.
    EXPECT_EQ(launcher->urls.back(), c.url);
  }
  // The general launch failure is replaced by the command's own text, while an error from the
  // system, as in the next step, is passed on unchanged.
  launcher->url_outcome = fail(kLaunchFailed);
  EXPECT_EQ(call_command(ctx, cmd_open_system_settings, "open_system_settings",
                         Json{{"target", "notifications"}})
                .error(),
            "open system settings failed");
  launcher->url_outcome = fail("No such file or directory (os error 2)");
  EXPECT_EQ(
      call_command(ctx, cmd_open_system_settings, "open_system_settings", Json{{"target", "x"}})
          .error(),
      "No such file or directory (os error 2)");
  // A missing target is an argument error, unlike an unknown one, which still opens the settings.
  EXPECT_EQ(
      call_command(ctx, cmd_open_system_settings, "open_system_settings", Json::object()).error(),
      "invalid args `target` for command `open_system_settings`: command open_system_settings "
      "missing required key target");
}

TEST_F(ProblemReportTest, RevealTakesAbsolutePathsOnlyAndNeverAnOption) {
  home.mkdir("Downloads");
  auto reveal = [&](const std::string& path) {
    return call_command(ctx, cmd_reveal_in_finder, "reveal_in_finder", Json{{"path", path}});
  };
  ASSERT_TRUE(reveal("~/Downloads"));
  // The launcher receives the expanded path, not the tilde.
  EXPECT_EQ(launcher->revealed.back(), home.path("Downloads"));

  // A path that does not exist is refused before the launcher is called, which the unchanged count
  // of one confirms below.
  EXPECT_EQ(reveal("~/missing").error(), "open -R failed");
  EXPECT_EQ(reveal("--version").error(), "open -R failed");  // no such file here
  EXPECT_EQ(launcher->revealed.size(), 1u);

  // A file really named "--version" in the current folder reaches the launcher as an
  // absolute path.
  char old[4096];
  // The current folder belongs to the whole process, so it is remembered here and restored for the
  // tests that follow.
  ASSERT_TRUE(::getcwd(old, sizeof old));
  home.write("work/--version");
  ASSERT_EQ(::chdir(home.path("work").c_str()), 0);
  auto answer = reveal("--version");
  // Restored before the answer is checked, because a failing ASSERT returns at once and would
  // leave the process in the temporary folder.
  ASSERT_EQ(::chdir(old), 0);
  ASSERT_TRUE(answer);
  // The path now starts with a slash, so the program that receives it cannot take the name for an
  // option.
  EXPECT_EQ(launcher->revealed.back(), home.path("work") + "/--version");

  launcher->reveal_outcome = fail(kLaunchFailed);
  EXPECT_EQ(reveal("~/Downloads").error(), "open -R failed");
}

}  // namespace
}  // namespace pt
