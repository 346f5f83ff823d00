#pragma once
// Runs programs with posix_spawn: an absolute path and an argument list, never a
// shell; standard input from /dev/null; standard output and error captured.
#include "platform/process_runner.hpp"

namespace pt {

class PosixProcessRunner : public ProcessRunner {
 public:
  // The child runs in its own process group with default signal handling and an empty
  // signal mask. At the time-out (a zero or negative one means none) the group is
  // killed: the child and whatever it started, nothing else.
  Result<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) override;
};

}  // namespace pt
