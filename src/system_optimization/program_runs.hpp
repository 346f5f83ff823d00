#pragma once
// How the maintenance actions run programs: without a shell (except the one program
// test), standard input from the null device, each within its program's time limit
// (program_time_limits). Every privileged step goes through run_privileged, the only
// place that builds a sudo line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

class ProcessRunner;

using Args = std::vector<std::string>;

// Standard output as UTF-8 (invalid sequences replaced), trimmed, whatever the exit
// status; none when the program cannot be started or was stopped at its time limit.
std::optional<std::string> run_capture(ProcessRunner& runner, const std::string& program,
                                       const Args& args);
// run_capture with "cannot be started" read as an empty output, as every action does.
std::string run_capture_text(ProcessRunner& runner, const std::string& program, const Args& args);
// True only when the program ran and exited with status 0.
bool run_succeeds(ProcessRunner& runner, const std::string& program, const Args& args);
// The exit status; none when the program cannot be started or was killed.
std::optional<int> run_exit_status(ProcessRunner& runner, const std::string& program,
                                   const Args& args);
// Started for its effect; whatever happens is ignored.
void run_for_effect(ProcessRunner& runner, const std::string& program, const Args& args);

// The text as one single-quoted shell word: "it's" -> "'it'\''s'".
std::string shell_single_quoted(std::string_view text);
// `sh -c "command -v '<name>'"` exits with 0.
bool command_exists(ProcessRunner& runner, const std::string& name);

// `sudo -n <program> <args>`: succeeds only where no password is needed, and fails at
// once otherwise instead of asking on a terminal. No password is ever taken.
bool run_privileged(ProcessRunner& runner, const std::string& program, const Args& args);

// `pgrep -x <name>` exits with 0.
bool process_running(ProcessRunner& runner, const std::string& name);
// The names, in list order, whose process is running.
std::vector<std::string> running_processes(ProcessRunner& runner,
                                           const std::vector<std::string>& names);
// The names joined with ", ", as the messages list them.
std::string joined_names(const std::vector<std::string>& names);

}  // namespace pt
