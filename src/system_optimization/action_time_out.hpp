#pragma once
// An action ends at the first program that passes its time limit. What that program
// would have told is unknown, and going on with a guess (a process taken for not
// running, a check taken for failed) could change the wrong thing; so the runner an
// action gets stops it there, and the row reports the time-out as its failure.
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/process_runner.hpp"

namespace pt {

// Thrown by StopAtTimeOutRunner; what() is timed_out_text.
class ProgramTimedOut : public std::runtime_error {
 public:
  ProgramTimedOut(const std::string& program, const std::vector<std::string>& args,
                  std::chrono::milliseconds limit);
};

// "<name> 运行超时，已终止 (timed out after <n> s)": the program's last path component
// (for `sudo -n <program>` the program sudo runs), the limit in whole seconds, rounded up.
std::string timed_out_text(const std::string& program, const std::vector<std::string>& args,
                           std::chrono::milliseconds limit);

// Hands every run to `inner`; a run that ends at its time-out throws ProgramTimedOut
// instead of answering. Only run_optimization_actions catches it, around one action.
class StopAtTimeOutRunner final : public ProcessRunner {
 public:
  explicit StopAtTimeOutRunner(ProcessRunner& inner) : inner_(inner) {}
  Result<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) override;

 private:
  ProcessRunner& inner_;
};

}  // namespace pt
