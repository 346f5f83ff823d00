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
  // Starts a program handed something to show (a folder, a mail draft), which may well
  // go on as long as the user's session, and waits at most `wait` for its exit status.
  // One still running then has `timed_out` set: it is left to run, never killed, and
  // reaped once it ends. Nothing is captured (the program writes to the null device).
  // Error text when the program could not be started; a runner that cannot leave a
  // program running answers kNotAvailableHere.
  virtual Result<ProcessOutput> hand_off(const std::string& program,
                                         const std::vector<std::string>& args,
                                         std::chrono::milliseconds wait);
};

inline constexpr const char* kNotAvailableHere = "not available on this platform";

inline Result<ProcessOutput> ProcessRunner::hand_off(const std::string&,
                                                     const std::vector<std::string>&,
                                                     std::chrono::milliseconds) {
  return fail(kNotAvailableHere);
}

}  // namespace pt
