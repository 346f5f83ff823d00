/*
 * Runs programs through an inner runner and turns a time-out into an exception that carries a
 * readable text. The exception skips the rest of the calling action, so callers need no time-out
 * check of their own.
 */
#include "system_optimization/action_time_out.hpp"

#include "platform/program_time_limits.hpp"

namespace pt {

std::string timed_out_text(const std::string& program, const std::vector<std::string>& args,
                           std::chrono::milliseconds limit) {
  // Rounding up keeps short limits from reading as 0 s: 1500 ms gives 2, 200 ms gives 1.
  auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
  return std::string(run_program_name(program, args)) + " 运行超时，已终止 (timed out after " +
         std::to_string(seconds) + " s)";
}

ProgramTimedOut::ProgramTimedOut(const std::string& program, const std::vector<std::string>& args,
                                 std::chrono::milliseconds limit)
    : std::runtime_error(timed_out_text(program, args, limit)) {}

Result<ProcessOutput> StopAtTimeOutRunner::run(const std::string& program,
                                               const std::vector<std::string>& args,
                                               std::chrono::milliseconds timeout) {
  auto result = inner_.run(program, args, timeout);
  // A run that failed outright has no output to inspect and is returned as it is, for the caller
  // to judge.
  if (result && result->timed_out) throw ProgramTimedOut(program, args, timeout);
  return result;
}

}  // namespace pt
