#include "support/held_program.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <thread>

#include "support/pid_file.hpp"

namespace pt::test {

HeldProgram::HeldProgram(std::string path) : path_(std::move(path)) {
  ::mkfifo((path_ + ".hold").c_str(), 0600);
  std::ofstream(path_) << "#!/bin/sh\necho $$ > \"$0.pid\"\nread line < \"$0.hold\"\n";
  ::chmod(path_.c_str(), 0755);
}

pid_t HeldProgram::pid() const {
  return wait_for_pid_file(path_ + ".pid");
}

bool HeldProgram::running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string field, state;
  // "pid (name) state ...": names here hold no spaces.
  return pid > 0 && stat >> field >> field >> state && state != "Z";
}

bool HeldProgram::gone_within(pid_t pid, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (::kill(pid, 0) == 0 || errno != ESRCH) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

void HeldProgram::release() const {
  // Opening for writing without waiting fails at once when nobody reads. Closing
  // without writing ends each waiting read; a reader still closing, or one that opened
  // meanwhile, is let go on a later round.
  for (int round = 0; round < 2000; ++round) {
    int fd = ::open((path_ + ".hold").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    ::close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace pt::test
