#pragma once
// The runner for programs this platform does not have in the expected form: every
// run answers "not available on this platform" and nothing is started. On Linux the
// macOS programs (sysctl, diskutil, ifconfig, pmset, ...) go here, because Debian has
// programs of the same names that mean something else.
#include "platform/process_runner.hpp"

namespace pt {

class UnavailableProcessRunner final : public ProcessRunner {
 public:
  Result<ProcessOutput> run(const std::string&, const std::vector<std::string>&,
                            std::chrono::milliseconds) override {
    return fail(kNotAvailableHere);
  }
};

}  // namespace pt
