/*
 * Forwards to the standard clocks; durations need steady_now, since system time can jump when it
 * is set.
 */
#include "platform/clock.hpp"

#include <thread>

namespace pt {

std::chrono::steady_clock::time_point SystemClock::steady_now() const {
  return std::chrono::steady_clock::now();
}

std::chrono::system_clock::time_point SystemClock::system_now() const {
  return std::chrono::system_clock::now();
}

void SystemClock::sleep_for(std::chrono::milliseconds pause) const {
  std::this_thread::sleep_for(pause);
}

}  // namespace pt
