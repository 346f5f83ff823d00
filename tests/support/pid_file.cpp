/*
 * Polls for a pid, 500 rounds of 10 ms.
 */
#include "support/pid_file.hpp"

#include <chrono>
#include <fstream>
#include <thread>

namespace pt::test {

pid_t wait_for_pid_file(const std::string& file) {
  for (int i = 0; i < 500; ++i) {
    pid_t pid = 0;
    // Opened anew each round, since the file may be missing or still empty.
    std::ifstream in(file);
    if (in >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return 0;
}

}  // namespace pt::test
