/*
 * Runs small shell scripts through PosixProcessRunner and checks what the caller gets back: exit
 * code, both output streams, and the flags for a time-out and for cut output. Each script is
 * written to a temporary home and made executable by script(), then run by absolute path with a
 * time limit. An error result means the program could not be started; a program that starts and
 * then fails or is killed still gives a normal result. The time-out tests also have scripts write
 * process ids to a file, so that survivors can be looked up afterwards.
 */
#include "platform/linux/posix_process_runner.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "support/pid_file.hpp"
#include "support/temp_home.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using namespace std::chrono_literals;
using test::TempHome;

// A /bin/sh script in the temp folder.
std::string script(const TempHome& t, const std::string& name, const std::string& body) {
  std::string path = t.write(name, "#!/bin/sh\n" + body + "\n");
  chmod(path.c_str(), 0755);
  return path;
}

TEST(PosixProcessRunner, ExitCodesAndOutput) {
  TempHome t;
  PosixProcessRunner runner;
  // Death by signal is reported as -1, which cannot be confused with a real exit status because
  // those go from 0 to 255.
  struct Case {
    std::string body;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"echo out; echo err >&2; exit 3", 3, "out\n", "err\n"},
      {"printf 'no newline'", 0, "no newline", ""},
      {"exit 255", 255, "", ""},
      {"kill -9 $$", -1, "", ""},
      // Standard input is the null device: cat ends at once with nothing.
      {"cat; echo done", 0, "done\n", ""},
  };
  int i = 0;
  for (const auto& c : cases) {
    auto r = runner.run(script(t, "s" + std::to_string(i++), c.body), {}, 10s);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->exit_code, c.exit_code) << c.body;
    EXPECT_EQ(r->out, c.out) << c.body;
    EXPECT_EQ(r->err, c.err) << c.body;
    EXPECT_FALSE(r->timed_out) << c.body;
    EXPECT_FALSE(r->cut) << c.body;
  }
}

TEST(PosixProcessRunner, ArgumentsReachTheProgramVerbatim) {
  TempHome t;
  PosixProcessRunner runner;
  std::string marker = t.path("touched");
  std::vector<std::string> args = {"a b", "--version", "$(touch " + marker + ")", "'\"", "", "*"};
  // Quoting "$@" keeps each argument whole, and the brackets make even the empty one visible in
  // the output.
  auto r =
      runner.run(script(t, "args", R"(for a in "$@"; do printf '[%s]\n' "$a"; done)"), args, 10s);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->out, "[a b]\n[--version]\n[$(touch " + marker + ")]\n['\"]\n[]\n[*]\n");
  // The marker would exist if a shell had expanded the $(touch ...) argument on the way.
  EXPECT_FALSE(std::ifstream(marker).good());
}

TEST(PosixProcessRunner, BigOutputOnBothStreams) {
  TempHome t;
  PosixProcessRunner runner;
  // The order matters: standard error fills while standard output is still open. A runner that
  // read one stream to its end before the other would leave the child blocked on a full pipe until
  // the deadline. Standard output adds up to 3,000,000 + 1,000,000 bytes.
  auto r = runner.run(script(t, "big",
                             "head -c 3000000 /dev/zero; head -c 2000000 /dev/zero >&2; "
                             "head -c 1000000 /dev/zero; exit 7"),
                      {}, 60s);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->exit_code, 7);
  EXPECT_EQ(r->out.size(), 4000000u);
  EXPECT_EQ(r->err.size(), 2000000u);
}

TEST(PosixProcessRunner, OutputPastTheCapIsReadAndDropped) {
  TempHome t;
  PosixProcessRunner runner;
  // 100 MB on standard output; the program still runs to its end and is not blocked
  // on a full pipe, and what it prints afterwards on the other stream is kept.
  auto r = runner.run(
      script(t, "flood", "head -c 100000000 /dev/zero | tr '\\0' x; echo after >&2; exit 4"), {},
      60s);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->exit_code, 4);
  EXPECT_FALSE(r->timed_out);
  EXPECT_TRUE(r->cut);
  EXPECT_EQ(r->out.size(), kProcessOutputCap);
  EXPECT_EQ(r->out.find_first_not_of('x'), std::string::npos);
  EXPECT_EQ(r->err, "after\n");
}

// A daemon in its own session escapes the group kill and keeps standard output open;
// the call still answers: at the deadline when the child runs on, shortly after the
// child's end when it exits.
TEST(PosixProcessRunner, ADaemonHoldingTheOutputDoesNotHoldTheCall) {
  struct Case {
    const char* name;
    const char* child_after_daemon;
    std::chrono::milliseconds timeout;
    bool timed_out;
    int exit_code;
  } cases[] = {
      {"runs-on", "exec sleep 600", 300ms, true, -1},
      {"exits", "exit 5", 600s, false, 5},
  };
  for (const auto& c : cases) {
    TempHome t;
    PosixProcessRunner runner;
    std::string pid_file = t.path("daemon.pid");
    // The inner shell writes its own id and then execs sleep, which keeps that id, so the file
    // names the daemon itself.
    auto r = runner.run(script(t, c.name,
                               "echo started; setsid sh -c 'echo $$ > " + pid_file +
                                   "; exec sleep 600' & " + c.child_after_daemon),
                        {}, c.timeout);
    // The daemon runs alongside the script, so its id may not be written yet when the call
    // returns.
    pid_t daemon = test::wait_for_pid_file(pid_file);
    ASSERT_GT(daemon, 0) << c.name;
    // Signal 0 delivers nothing and only tests that the process exists.
    EXPECT_EQ(::kill(daemon, 0), 0) << c.name << ": the daemon outlived the group kill";
    ::kill(daemon, SIGKILL);
    // Asserted after the daemon is killed, because a failed assertion returns at once and would
    // leave it sleeping for ten minutes.
    ASSERT_TRUE(r) << c.name << ": " << r.error();
    EXPECT_EQ(r->timed_out, c.timed_out) << c.name;
    EXPECT_EQ(r->exit_code, c.exit_code) << c.name;
    EXPECT_EQ(r->out, "started\n") << c.name;
  }
}

TEST(PosixProcessRunner, TimeOutKillsTheChildAndWhatItStarted) {
  TempHome t;
  PosixProcessRunner runner;
  std::string pids = t.path("pids");
  // The background sleep holds the output pipe open after its parent is killed.
  auto r = runner.run(script(t, "slow",
                             "echo started; sleep 600 & echo $! > " + pids + "; echo $$ >> " +
                                 pids + "; sleep 600"),
                      {}, 1500ms);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->timed_out);
  EXPECT_EQ(r->exit_code, -1);
  EXPECT_EQ(r->out, "started\n");
  std::ifstream in(pids);
  pid_t pid = 0;
  int checked = 0;
  // SIGKILL takes effect asynchronously: give a dying process a moment to go.
  auto gone = [](pid_t p) {
    // The fields are the id, the command name in parentheses and the state. Splitting on spaces
    // works because these command names contain none, and a missing file leaves the state empty.
    std::ifstream stat("/proc/" + std::to_string(p) + "/stat");
    std::string pid_text, comm, state;
    stat >> pid_text >> comm >> state;
    return state.empty() || state == "Z" || state == "X";
  };
  while (in >> pid) {
    // Waits at most 500 times 10 ms, about five seconds, for each process.
    for (int i = 0; i < 500 && !gone(pid); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(gone(pid)) << pid;
    ++checked;
  }
  // Two ids are expected, the background sleep and the script; without this count an empty file
  // would pass.
  EXPECT_EQ(checked, 2);
}

TEST(PosixProcessRunner, ChildStartsWithDefaultSignals) {
  TempHome t;
  PosixProcessRunner runner;
  sigset_t set, old;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  // A blocked signal stays blocked across fork and exec. Unless the runner resets the mask,
  // SIGTERM would remain pending in the script and it would print "survived".
  pthread_sigmask(SIG_BLOCK, &set, &old);
  auto r = runner.run(script(t, "term", "kill -TERM $$; echo survived"), {}, 10s);
  // The mask is restored before the assertions, since an early return would leave SIGTERM blocked
  // for later tests in this thread.
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->exit_code, -1);
  EXPECT_EQ(r->out, "");
}

TEST(PosixProcessRunner, StartFailures) {
  TempHome t;
  PosixProcessRunner runner;
  // A bare name is refused rather than searched for in PATH.
  auto relative = runner.run("sh", {"-c", "true"}, 1s);
  ASSERT_FALSE(relative);
  auto missing = runner.run(t.path("missing"), {}, 1s);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "No such file or directory (os error 2)");
  std::string plain = t.write("not-executable", "#!/bin/sh\n");
  auto denied = runner.run(plain, {}, 1s);
  ASSERT_FALSE(denied);
  EXPECT_EQ(denied.error(), "Permission denied (os error 13)");
}

}  // namespace
}  // namespace pt
