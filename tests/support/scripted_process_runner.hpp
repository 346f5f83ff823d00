#pragma once
// A ProcessRunner for tests: records each program and argument list without running
// anything, and answers with a scripted reply. Replies are looked up by the exact
// argument list first, then by the program alone, then `outcome` answers. A list of
// replies is played in order, its last one repeating. Runs may come from several
// threads at once (the one-click plan measures folders concurrently).
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/process_runner.hpp"

namespace pt::test {

struct RecordedRun {
  std::string program;
  std::vector<std::string> args;
  std::chrono::milliseconds timeout{0};  // the time limit the caller gave

  // "program arg1 arg2", for comparing whole logs at a glance.
  std::string line() const;
};

using Reply = Result<ProcessOutput>;

// The program ran, printed `out` and exited with `code`.
Reply exits(int code, std::string out = "");
// The program could not be started.
Reply cannot_start();
// The program was killed at its time-out.
Reply times_out();

class ScriptedProcessRunner : public ProcessRunner {
 public:
  Result<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) override;
  // Recorded and answered as a run; times_out() stands for a program still running.
  Result<ProcessOutput> hand_off(const std::string& program, const std::vector<std::string>& args,
                                 std::chrono::milliseconds wait) override {
    return run(program, args, wait);
  }

  // Replies for exactly this program and argument list.
  void on(const std::string& program, const std::vector<std::string>& args,
          std::vector<Reply> replies);
  void on(const std::string& program, const std::vector<std::string>& args, Reply reply) {
    on(program, args, std::vector<Reply>{std::move(reply)});
  }
  // One more reply for the argument vector `argv` (program first), after those already
  // given for it; returns the runner so set-ups can be chained.
  ScriptedProcessRunner& reply_to(const std::vector<std::string>& argv, Reply reply);
  // Replies for any run of the program not scripted by its exact argument list.
  void on_program(const std::string& program, Reply reply);

  // Every run's line(), in order.
  std::vector<std::string> lines() const;
  // The lines of runs of `program`.
  std::vector<std::string> lines_of(const std::string& program) const;

  std::vector<RecordedRun> runs;
  Result<ProcessOutput> outcome = ProcessOutput{0, false, "", ""};
  // Called with each run before it answers (tests advance a clock here).
  std::function<void(const RecordedRun&)> before_reply;

 private:
  struct Script {
    std::vector<Reply> replies;
    std::size_t next = 0;
  };
  std::map<std::pair<std::string, std::vector<std::string>>, Script> exact_;
  std::map<std::string, Reply> by_program_;
  std::mutex mutex_;
};

// Only scripted runs start; any other program cannot be started, as the macOS programs
// off macOS.
class OnlyScriptedRunner : public ScriptedProcessRunner {
 public:
  OnlyScriptedRunner() { outcome = cannot_start(); }
};

}  // namespace pt::test
