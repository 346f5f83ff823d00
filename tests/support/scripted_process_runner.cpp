#include "support/scripted_process_runner.hpp"

namespace pt::test {

Result<ProcessOutput> ScriptedProcessRunner::run(const std::string& program,
                                                 const std::vector<std::string>& args,
                                                 std::chrono::milliseconds) {
  runs.push_back({program, args});
  return outcome;
}

}  // namespace pt::test
