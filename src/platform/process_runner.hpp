#pragma once
// Runs a program from an absolute path with an argument list: never through a shell,
// standard input from the null device, output captured up to a cap, with a time-out.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "util/result.hpp"

namespace pt {

struct ProcessOutput {
  int exit_code = -1;  // -1 when killed by a signal or the time-out
  bool timed_out = false;
  std::string out;
  std::string err;
  bool cut = false;  // a stream passed kProcessOutputCap: what followed was read and dropped
};

// What is kept of each output stream, as the HTTP bodies are capped.
inline constexpr std::size_t kProcessOutputCap = std::size_t{16} << 20;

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
