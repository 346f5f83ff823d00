/*
 * Picks single figures out of the status text and builds the peak measurement from two such
 * readings.
 */
#include "support/proc_status.hpp"

#include <unistd.h>

#include <fstream>
#include <string>

namespace pt::test {

std::uint64_t proc_status_kib(pid_t pid, std::string_view field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  // The colon keeps a field from matching a longer name that starts alike.
  std::string prefix = std::string(field) + ":";
  for (std::string line; std::getline(in, line);)
    if (line.starts_with(prefix)) return std::stoull(line.substr(prefix.size()));
  return 0;
}

std::uint64_t peak_rise_kib(const std::function<void()>& body) {
  std::uint64_t before = proc_status_kib(::getpid(), "VmRSS");
  body();
  std::uint64_t peak = proc_status_kib(::getpid(), "VmHWM");
  // Unsigned subtraction would wrap if the peak were lower, as with an unreadable 0.
  return peak > before ? peak - before : 0;
}

}  // namespace pt::test
