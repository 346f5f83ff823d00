/*
 * Runs programs through the caller's runner and reduces each result to what an action needs:
 * trimmed text, an exit status, or a yes or no. Every run passes through run_limited, which picks
 * the time limit from the program and its arguments. Nothing here catches exceptions, so one
 * thrown by the runner travels up through the action to run_action.
 */
#include "system_optimization/program_runs.hpp"

#include "platform/process_runner.hpp"
#include "platform/program_time_limits.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

Result<ProcessOutput> run_limited(ProcessRunner& runner, const std::string& program,
                                  const Args& args) {
  return runner.run(program, args, program_time_limit(program, args));
}

}  // namespace

std::optional<std::string> run_capture(ProcessRunner& runner, const std::string& program,
                                       const Args& args) {
  auto result = run_limited(runner, program, args);
  // Half an output is no reading.
  if (!result || result->timed_out) return std::nullopt;
  return trim_white_space(lossy_utf8(result->out));
}

std::string run_capture_text(ProcessRunner& runner, const std::string& program, const Args& args) {
  return run_capture(runner, program, args).value_or("");
}

std::optional<int> run_exit_status(ProcessRunner& runner, const std::string& program,
                                   const Args& args) {
  auto result = run_limited(runner, program, args);
  // A negative exit code is treated as no exit status, just like a failed start or a time-out.
  if (!result || result->timed_out || result->exit_code < 0) return std::nullopt;
  return result->exit_code;
}

bool run_succeeds(ProcessRunner& runner, const std::string& program, const Args& args) {
  // An empty optional never equals 0, so a program that did not start or did not finish counts as
  // failed.
  return run_exit_status(runner, program, args) == 0;
}

void run_for_effect(ProcessRunner& runner, const std::string& program, const Args& args) {
  (void)run_limited(runner, program, args);
}

std::string shell_single_quoted(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    // The shell takes everything between single quotes literally, except the quote itself: the
    // word is closed, an escaped quote added, and the word opened again.
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

bool command_exists(ProcessRunner& runner, const std::string& name) {
  return run_succeeds(runner, "sh", {"-c", "command -v " + shell_single_quoted(name)});
}

bool run_privileged(ProcessRunner& runner, const std::string& program, const Args& args) {
  // The -n stands before the program so that sudo reads it as its own option. The time limit is
  // then looked up for "sudo" with this whole line.
  Args line{"-n", program};
  line.insert(line.end(), args.begin(), args.end());
  return run_succeeds(runner, "sudo", line);
}

bool process_running(ProcessRunner& runner, const std::string& name) {
  return run_succeeds(runner, "pgrep", {"-x", name});
}

std::vector<std::string> running_processes(ProcessRunner& runner,
                                           const std::vector<std::string>& names) {
  std::vector<std::string> running;
  for (const auto& name : names)
    if (process_running(runner, name)) running.push_back(name);
  return running;
}

std::string joined_names(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& name : names) {
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace pt
