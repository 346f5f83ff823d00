// The desktop hand-offs through the browser server and the real process runner, with
// recording stubs of xdg-open and xdg-email first on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>

#include "support/held_program.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

using Args = std::vector<std::string>;

// Drives the desktop hand-offs of a real server process whose PATH begins with a folder of shell
// stubs, so a call that would open a file manager or mail client leaves a record instead. The
// fixture writes the stubs before it starts the server. A test then invokes a command, reads back
// the recorded argument lists with calls(), and may use set_rc() to make later runs of a stub
// fail. The last test puts programs that stay open at the stub paths and times the commands
// meanwhile.
class ServeLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stubs_ = home_.root() + "/stubs";
    std::filesystem::create_directories(stubs_);
    for (const char* name : {"xdg-open", "xdg-email"}) {
      // Each call appends its arguments, NUL-terminated, then one empty record.
      std::string stub = stubs_ + "/" + name;
      // A script found through PATH sees its full path in $0, so the records land beside the stub,
      // where calls() looks for them. The exit status is 0 unless a .rc file exists, and that file
      // is read afresh on each run.
      ASSERT_TRUE(write_file_atomic(
          stub,
          "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done >> \"$0.calls\"\n"
          "printf '\\0' >> \"$0.calls\"\nrc=0; [ -f \"$0.rc\" ] && rc=$(cat \"$0.rc\")\n"
          "exit \"$rc\"\n"));
      ::chmod(stub.c_str(), 0755);
    }
    serve_ = std::make_unique<test::ServeProcess>(test::ServeProcess::Options{
        .home = home_.home(),
        .env = {{"PATH", stubs_ + ":/usr/bin:/bin"},
                {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellacor-bus"}}});
  }

  // Each NUL ends a field and an empty field ends a call, so one argument "a" is stored as a, NUL,
  // NUL and gives one list {"a"}. Recorded arguments must therefore not be empty. The stub only
  // appends, so the answer covers the whole test so far; a stub that never ran has no file and
  // gives an empty list.
  std::vector<Args> calls(const std::string& name) {
    std::vector<Args> out;
    auto text = read_file(stubs_ + "/" + name + ".calls");
    if (!text) return out;
    Args current;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text->size(); ++i) {
      if ((*text)[i] != '\0') continue;
      if (i == start) {
        out.push_back(current);
        current.clear();
      } else {
        current.push_back(text->substr(start, i - start));
      }
      start = i + 1;
    }
    return out;
  }
  // Takes effect at the stub's next run, with no restart of the server.
  void set_rc(const std::string& name, int rc) {
    ASSERT_TRUE(write_file_atomic(stubs_ + "/" + name + ".rc", std::to_string(rc)));
  }

  test::TempHome home_;
  std::string stubs_;
  // Held by pointer because it can start only once the stubs exist. Declared last, so it is
  // destroyed before home_.
  std::unique_ptr<test::ServeProcess> serve_;
};

TEST_F(ServeLauncherTest, RevealNeverRunsAPathAsAnOption) {
  home_.mkdir("Downloads");
  Json answer = serve_->invoke("reveal_in_finder", {{"path", "--version"}});
  EXPECT_EQ(answer, (Json{{"ok", false}, {"error", "open -R failed"}}));
  // No record at all: the path was refused before any program was started.
  EXPECT_TRUE(calls("xdg-open").empty());

  // No file manager answers on this bus, so the folder holding the item is opened.
  answer = serve_->invoke("reveal_in_finder", {{"path", "~/Downloads"}});
  EXPECT_EQ(answer, (Json{{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(calls("xdg-open"), (std::vector<Args>{{home_.home()}}));

  // From here the stub exits with 4, and both commands must turn that into their own error text.
  set_rc("xdg-open", 4);
  answer = serve_->invoke("reveal_in_finder", {{"path", "~/Downloads"}});
  EXPECT_EQ(answer, (Json{{"ok", false}, {"error", "open -R failed"}}));
  answer = serve_->invoke("open_system_settings", {{"target", "full-disk-access"}});
  EXPECT_EQ(answer, (Json{{"ok", false}, {"error", "open system settings failed"}}));
  // The earlier calls are still in the record, so only the last one is compared. The stub records
  // before it exits, so a failed run is seen too.
  EXPECT_EQ(calls("xdg-open").back(),
            Args{"x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles"});
}

TEST_F(ServeLauncherTest, ProblemReportAttachesTodaysLogToADraft) {
  std::string today = format_local(std::chrono::system_clock::now(), "%Y-%m-%d");
  Json answer = serve_->invoke("prepare_problem_report");
  ASSERT_EQ(answer["ok"], true) << answer;
  std::string copy = home_.home() +
                     "/Library/Application Support/com.varlo.pellacor/support/"
                     "pellacor-tarnel-log-" +
                     today + ".txt";
  EXPECT_EQ(answer["value"]["logPath"], copy);
  EXPECT_EQ(answer["value"]["mailOpened"], true);
  EXPECT_EQ(
      calls("xdg-email"),
      (std::vector<Args>{{"--subject", "Pellacor Tarnel 问题反馈 " + today, "--body",
                          "请描述你遇到的问题：\n\n", "--attach", copy, "support@pellacor.app"}}));
  // The attached copy already holds the line about this request, so that line is logged before the
  // log is copied.
  EXPECT_NE(read_file(copy)->find("Problem report requested"), std::string::npos);

  // With xdg-email failing, the draft goes to xdg-open as a mailto: address and still counts as
  // opened. The single xdg-open call also shows that the first report did not use it.
  set_rc("xdg-email", 1);
  answer = serve_->invoke("prepare_problem_report");
  EXPECT_EQ(answer["value"]["mailOpened"], true);
  ASSERT_EQ(calls("xdg-open").size(), 1u);
  EXPECT_TRUE(calls("xdg-open")[0][0].starts_with(
      "mailto:support@pellacor.app?subject=Pellacor%20Tarnel%20"));
}

// Programs that stay open (a file manager, a mail client) hold no command: each hand-off
// answers after the short wait, as started, and a get_prefs sent while it waits is
// answered right after it. The programs run on until released, then end and are reaped
// by the server.
TEST_F(ServeLauncherTest, AProgramThatStaysOpenHoldsNoCommand) {
  using Clock = std::chrono::steady_clock;
  using std::chrono::milliseconds;
  home_.mkdir("Downloads");
  test::HeldProgram open(stubs_ + "/xdg-open");
  test::HeldProgram email(stubs_ + "/xdg-email");
  struct Case {
    const char* command;
    Json args;
    const test::HeldProgram& program;
    std::string program_path;
  } cases[] = {
      {"reveal_in_finder", {{"path", "~/Downloads"}}, open, stubs_ + "/xdg-open"},
      {"open_system_settings", {{"target", "full-disk-access"}}, open, stubs_ + "/xdg-open"},
      {"prepare_problem_report", Json::object(), email, stubs_ + "/xdg-email"},
  };
  std::vector<pid_t> started;
  for (const auto& c : cases) {
    // Two cases share xdg-open, so the first one's .pid file must be gone, or its number could be
    // taken for the new program's.
    std::filesystem::remove(c.program_path + ".pid");
    auto began = Clock::now();
    // Timed inside the task, so the figure leaves out the wait for the pid and the get_prefs call
    // made below.
    auto answered = std::async(std::launch::async, [&] {
      Json answer = serve_->invoke(c.command, c.args);
      return std::pair{answer, Clock::now() - began};
    });
    pid_t pid = c.program.pid();
    ASSERT_GT(pid, 0) << c.command;
    started.push_back(pid);
    auto asked = Clock::now();
    Json prefs = serve_->invoke("get_prefs");
    auto prefs_took = std::chrono::duration_cast<milliseconds>(Clock::now() - asked);
    auto [answer, took] = answered.get();
    auto command_took = std::chrono::duration_cast<milliseconds>(took);
    std::printf("[ wait ] %s answered in %lld ms, get_prefs sent meanwhile in %lld ms\n", c.command,
                static_cast<long long>(command_took.count()),
                static_cast<long long>(prefs_took.count()));
    EXPECT_EQ(answer["ok"], true) << c.command << " " << answer;
    EXPECT_EQ(prefs["ok"], true) << prefs;
    EXPECT_LT(command_took, std::chrono::seconds(10)) << c.command;
    EXPECT_LT(prefs_took, std::chrono::seconds(10)) << c.command;
    // Still running after its command was answered, so the answer did not wait for the program to
    // end.
    EXPECT_TRUE(test::HeldProgram::running(pid)) << c.command;
  }
  open.release();
  email.release();
  // One pid for each case, so the single release of open has to end both xdg-open runs.
  for (pid_t pid : started)
    EXPECT_TRUE(test::HeldProgram::gone_within(pid, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace pt
