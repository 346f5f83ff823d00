#pragma once
// Runs a program from an absolute path with an argument list: never through a shell,
// standard input from the null device, output captured, with a time-out.
#include <chrono>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace pt {

struct ProcessOutput {
  int exit_code = -1;  // -1 when killed by a signal or the time-out
  bool timed_out = false;
  std::string out;
  std::string err;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  // Error text when the program could not be started.
  virtual Result<ProcessOutput> run(const std::string& program,
                                    const std::vector<std::string>& args,
                                    std::chrono::milliseconds timeout) = 0;
};

inline constexpr const char* kNotAvailableHere = "not available on this platform";

}  // namespace pt
