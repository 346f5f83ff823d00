#pragma once
// Runs programs with posix_spawn: an absolute path and an argument list, never a
// shell; standard input from /dev/null; standard output and error captured.
#include "platform/process_runner.hpp"

namespace pt {

class PosixProcessRunner : public ProcessRunner {
 public:
  // The child runs in its own process group with default signal handling and an empty
  // signal mask. At the time-out (a zero or negative one means none) the group is
  // killed: the child and whatever it started, nothing else. Once the child has ended,
  // its output is read for at most two seconds more, then the group is killed too: a
  // daemon it left holding the pipes never keeps the call waiting. Each stream keeps
  // its first kProcessOutputCap bytes; the rest is read and dropped, and `cut` is set.
  Result<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) override;
  // Spawned as for run(), its output on the null device. A child still running after
  // `wait` is waited for by a detached thread of its own (waitpid on its pid alone, so
  // run()'s children are never reaped from under it).
  Result<ProcessOutput> hand_off(const std::string& program, const std::vector<std::string>& args,
                                 std::chrono::milliseconds wait) override;
};

}  // namespace pt
