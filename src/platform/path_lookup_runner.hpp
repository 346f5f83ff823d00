#pragma once
// Lets callers name a program as a terminal user would ("pgrep"): a bare name is
// looked up on PATH before the wrapped runner starts it, and a name found nowhere
// cannot be started. A path containing "/" goes through unchanged.
#include <memory>

#include "platform/process_runner.hpp"

namespace pt {

class PathLookupRunner : public ProcessRunner {
 public:
  explicit PathLookupRunner(std::shared_ptr<ProcessRunner> inner) : inner_(std::move(inner)) {}
  Result<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) override;

 private:
  std::shared_ptr<ProcessRunner> inner_;
};

}  // namespace pt
