#pragma once
// A ProcessRunner for tests: records each program and argument list without running
// anything, and answers with the preset outcome.
#include <string>
#include <vector>

#include "platform/process_runner.hpp"

namespace pt::test {

struct RecordedRun {
  std::string program;
  std::vector<std::string> args;
};

class ScriptedProcessRunner : public ProcessRunner {
 public:
  Result<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) override;

  std::vector<RecordedRun> runs;
  Result<ProcessOutput> outcome = ProcessOutput{0, false, "", ""};
};

}  // namespace pt::test
