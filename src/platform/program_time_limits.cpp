/*
 * Picks a time limit in two steps: reduce the command to the bare name of the program that does
 * the work, looking through sudo, then scan a fixed table for that name. Both public functions use
 * the same sudo test, so the name and the position of its first argument stay in agreement.
 * Programs without a row get the short reading limit.
 */
#include "platform/program_time_limits.hpp"

namespace pt {
namespace {

using std::chrono::seconds;

// Most programs read a setting or a table and answer at once.
constexpr seconds kReading{5};

// Rows with a first argument must stand before the general row of the same program, which would
// otherwise match first and hide them.
struct TimeLimitRow {
  std::string_view program;
  std::string_view first_arg;  // empty: any
  seconds limit;
};

// The first row naming the program and, where it has one, the first argument wins.
// clang-format off
constexpr TimeLimitRow kTimeLimits[] = {
    {"diskutil",        "verifyVolume",          seconds{300}},
    {"diskutil",        "resetUserPermissions",  seconds{300}},
    {"diskutil",        "",                      seconds{15}},
    {"periodic",        "",                      seconds{300}},
    {"mdutil",          "-E",                    seconds{180}},
    {"mdutil",          "",                      seconds{30}},
    {"mdfind",          "",                      seconds{60}},
    {"sqlite3",         "",                      seconds{180}},
    {"lsregister",      "",                      seconds{300}},
    {"purge",           "",                      seconds{180}},
    {"atsutil",         "",                      seconds{60}},
    {"qlmanage",        "",                      seconds{60}},
    {"sips",            "",                      seconds{300}},
    {"system_profiler", "",                      seconds{60}},
    {"osascript",       "",                      seconds{60}},
    {"launchctl",       "",                      seconds{30}},
    {"dscacheutil",     "",                      seconds{30}},
    {"ioreg",           "",                      seconds{15}},
    {"memory_pressure", "",                      seconds{15}},
    {"route",           "",                      seconds{15}},
    {"arp",             "",                      seconds{15}},
    {"ps",              "",                      seconds{15}},
    {"killall",         "",                      seconds{15}},
    {"pkill",           "",                      seconds{15}},
    {"plutil",          "",                      seconds{15}},
    {"PlistBuddy",      "",                      seconds{15}},
    {"file",            "",                      seconds{15}},
    {"df",              "",                      seconds{15}},
    {"netstat",         "",                      seconds{15}},
    {"networksetup",    "",                      seconds{15}},
};
// clang-format on

std::string_view last_component(std::string_view program) {
  auto slash = program.rfind('/');
  return slash == std::string_view::npos ? program : program.substr(slash + 1);
}

// Only "-n" followed by a program counts. Any other form of sudo keeps the name "sudo", has no row
// and gets kReading.
bool runs_through_sudo(const std::string& program, const std::vector<std::string>& args) {
  return last_component(program) == "sudo" && args.size() >= 2 && args[0] == "-n";
}

}  // namespace

// The view points into `program` or `args[1]`, so it is valid only as long as those strings are.
std::string_view run_program_name(const std::string& program,
                                  const std::vector<std::string>& args) {
  return last_component(runs_through_sudo(program, args) ? args[1] : program);
}

std::chrono::milliseconds program_time_limit(const std::string& program,
                                             const std::vector<std::string>& args) {
  std::string_view name = run_program_name(program, args);
  // The arguments of the program itself: after "-n <program>" for sudo.
  std::size_t first = runs_through_sudo(program, args) ? 2 : 0;
  for (const auto& row : kTimeLimits) {
    if (row.program != name) continue;
    // For `sudo -n /usr/sbin/diskutil verifyVolume /` the name is diskutil and `first` is 2, so
    // args[2] matches the first row: 300 seconds. `diskutil info /` passes over both specific rows
    // and gets 15. The size check covers a program run without arguments.
    if (row.first_arg.empty() || (args.size() > first && args[first] == row.first_arg))
      return row.limit;
  }
  return kReading;
}

}  // namespace pt
