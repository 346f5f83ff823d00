#pragma once
// The time sources of code that measures how long something took or how old a file
// is, and pauses between two samples; tests replace it so that durations are exact.
#include <chrono>

namespace pt {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::steady_clock::time_point steady_now() const = 0;
  virtual std::chrono::system_clock::time_point system_now() const = 0;
  virtual void sleep_for(std::chrono::milliseconds pause) const = 0;
};

class SystemClock : public Clock {
 public:
  std::chrono::steady_clock::time_point steady_now() const override;
  std::chrono::system_clock::time_point system_now() const override;
  void sleep_for(std::chrono::milliseconds pause) const override;
};

}  // namespace pt
