/*
 * Checks which desktop program DesktopLauncher starts for mail, links and revealed files, and how
 * it turns the result into success or an error text. The fixture points PATH at a folder of stubs.
 * Most tests pass a scripted runner that records each run and returns a preset outcome, so a test
 * sets the outcome first, calls the launcher, then reads the recorded program and arguments. The
 * last test uses the real runner with programs that truly start, to cover the short wait.
 */
#include "platform/linux/desktop_launcher.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "platform/linux/posix_process_runner.hpp"
#include "support/held_program.hpp"
#include "support/scripted_process_runner.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

using Args = std::vector<std::string>;

// PATH holds only a folder of stub programs for the test's lifetime.
class DesktopLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("PATH");
    // The value is copied because setenv may invalidate the pointer, and getenv gives null for an
    // unset variable, from which a std::string must not be built.
    saved_path_ = old ? old : "";
    bin_ = home_.root() + "/bin";
    for (const char* name : {"xdg-open", "xdg-email"}) {
      // TempHome writes relative to the home folder, so "../bin" lands beside it, in the folder
      // bin_ names.
      std::string stub = home_.write("../bin/" + std::string(name), "#!/bin/sh\nexit 0\n");
      ::chmod(stub.c_str(), 0755);
    }
    setenv("PATH", bin_.c_str(), 1);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  test::TempHome home_;
  std::string bin_;
  std::string saved_path_;
  std::shared_ptr<test::ScriptedProcessRunner> runner_ =
      std::make_shared<test::ScriptedProcessRunner>();
};

TEST_F(DesktopLauncherTest, MailDraftGivesEveryValueItsOwnArgument) {
  DesktopLauncher launcher(runner_, nullptr);
  ASSERT_TRUE(launcher.compose_mail(
      {"support@pellacor.app", "-s \"x\"; rm -rf /", "body\n\n", "/tmp/a b/log.txt"}));
  ASSERT_EQ(runner_->runs.size(), 1u);
  EXPECT_EQ(runner_->runs[0].program, bin_ + "/xdg-email");
  // The subject with quotes and a semicolon stays one element, the body keeps its trailing
  // newlines, and the address comes last, after the options.
  EXPECT_EQ(runner_->runs[0].args, (Args{"--subject", "-s \"x\"; rm -rf /", "--body", "body\n\n",
                                         "--attach", "/tmp/a b/log.txt", "support@pellacor.app"}));
  // An address or attachment that could read as an option is never passed.
  EXPECT_EQ(launcher.compose_mail({"--help", "s", "b", ""}).error(), kLaunchFailed);
  EXPECT_EQ(launcher.compose_mail({"a@b", "s", "b", "--attach"}).error(), kLaunchFailed);
  // Still one run: both refusals happen before the runner is called.
  EXPECT_EQ(runner_->runs.size(), 1u);
}

TEST_F(DesktopLauncherTest, UrlsGoToXdgOpenAndExitStatusDecides) {
  DesktopLauncher launcher(runner_, nullptr);
  ASSERT_TRUE(launcher.open_url("mailto:a@b?subject=x"));
  EXPECT_EQ(runner_->runs.back().program, bin_ + "/xdg-open");
  EXPECT_EQ(runner_->runs.back().args, Args{"mailto:a@b?subject=x"});
  // A program that ran but exited with 3 gives the general kLaunchFailed, whereas a runner error,
  // set next, reaches the caller with its own text.
  runner_->outcome = ProcessOutput{3, false, "", ""};
  EXPECT_EQ(launcher.open_url("x-apple.systempreferences:").error(), kLaunchFailed);
  runner_->outcome = fail("Permission denied (os error 13)");
  EXPECT_EQ(launcher.open_url("https://x").error(), "Permission denied (os error 13)");
  EXPECT_EQ(launcher.open_url("--version").error(), kLaunchFailed);
  // The three runs are the mailto, x-apple and first https calls; "--version" never got as far as
  // the runner.
  EXPECT_EQ(runner_->runs.size(), 3u);
  // Still running when the short wait ends: started.
  runner_->outcome = test::times_out();
  EXPECT_TRUE(launcher.open_url("https://x"));
  EXPECT_EQ(runner_->runs.back().timeout, std::chrono::seconds(2));

  // The launcher already exists, so this shows PATH is searched on each call. The scripted outcome
  // is still the time-out that counts as success, so the error must come from the search.
  setenv("PATH", (home_.root() + "/nothing-here").c_str(), 1);
  EXPECT_EQ(launcher.open_url("https://x").error(), "No such file or directory (os error 2)");
}

TEST_F(DesktopLauncherTest, RevealAsksTheFileManagerThenOpensTheFolder) {
  std::vector<std::string> asked;
  // The callback captures this by reference, so assigning to it later changes the file manager's
  // next reply.
  Status answer = {};
  DesktopLauncher launcher(runner_, [&](const std::string& uri) {
    asked.push_back(uri);
    return answer;
  });
  ASSERT_TRUE(launcher.reveal("/tmp/a b/--version"));
  EXPECT_EQ(asked, (Args{"file:///tmp/a%20b/--version"}));
  EXPECT_TRUE(runner_->runs.empty());

  answer = fail("The name org.freedesktop.FileManager1 was not provided by any .service files");
  ASSERT_TRUE(launcher.reveal("/tmp/a b/--version"));
  ASSERT_EQ(runner_->runs.size(), 1u);
  EXPECT_EQ(runner_->runs[0].program, bin_ + "/xdg-open");
  // The fallback passes the parent folder as a plain path, not the escaped URI the file manager
  // got.
  EXPECT_EQ(runner_->runs[0].args, Args{"/tmp/a b"});

  EXPECT_EQ(launcher.reveal("--version").error(), kLaunchFailed);
  EXPECT_EQ(launcher.reveal("rel/path").error(), kLaunchFailed);
  // Only the two absolute paths were asked about; an option-like or relative path is refused
  // before the callback.
  EXPECT_EQ(asked.size(), 2u);
}

// With the real runner: a program that stays open answers the call after the short wait,
// as started, and goes on running (never killed); released, it ends and is reaped. A
// program that fails within the wait is still the call's failure.
TEST_F(DesktopLauncherTest, AProgramThatStaysOpenHasStartedAndIsReapedWhenItEnds) {
  test::HeldProgram open(bin_ + "/xdg-open");
  // The temporary stream closes at the end of the statement, so the script is complete before it
  // runs, and overwriting keeps the executable mode from SetUp. Sleep needs its full path because
  // PATH holds only the stubs. One second ends inside the two-second wait, so exit 3 is still
  // seen.
  std::ofstream(bin_ + "/xdg-email") << "#!/bin/sh\n/bin/sleep 1\nexit 3\n";
  DesktopLauncher launcher(std::make_shared<PosixProcessRunner>(), nullptr);
  using Clock = std::chrono::steady_clock;

  auto began = Clock::now();
  EXPECT_TRUE(launcher.open_url("https://example.invalid/"));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - began);
  std::printf("[ wait ] open_url with a program that stays open: %lld ms\n",
              static_cast<long long>(waited.count()));
  EXPECT_LT(waited, std::chrono::seconds(10));
  pid_t pid = open.pid();
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(test::HeldProgram::running(pid));

  began = Clock::now();
  EXPECT_EQ(launcher.compose_mail({"a@b", "s", "b", ""}).error(), kLaunchFailed);
  EXPECT_LT(Clock::now() - began, std::chrono::seconds(10));

  // Checked again because the second launch, and its failure, must not disturb the program held
  // open by the first.
  EXPECT_TRUE(test::HeldProgram::running(pid));
  open.release();
  EXPECT_TRUE(test::HeldProgram::gone_within(pid, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace pt
