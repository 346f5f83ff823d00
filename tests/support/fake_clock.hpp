#pragma once
// A Clock for tests: the steady time moves only when the test (or a pause) moves it.
// The wall clock is the real one moved on by as much, so that file ages set from the
// real time hold.
#include <optional>

#include "platform/clock.hpp"

namespace pt::test {

class FakeClock : public Clock {
 public:
  std::chrono::steady_clock::time_point steady_now() const override {
    return std::chrono::steady_clock::time_point(advanced_);
  }
  std::chrono::system_clock::time_point system_now() const override {
    return (wall_start_ ? *wall_start_ : std::chrono::system_clock::now()) +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(advanced_);
  }
  void sleep_for(std::chrono::milliseconds pause) const override { advance(pause); }

  void advance(std::chrono::steady_clock::duration by) const { advanced_ += by; }
  // How far the time has moved on (pauses included).
  std::chrono::steady_clock::duration advanced() const { return advanced_; }
  // A fixed wall clock at this time (before any advance) instead of the real one.
  void start_wall_clock_at(std::chrono::system_clock::time_point start) { wall_start_ = start; }

 private:
  // Pauses happen through a const Clock; the time moved on is the fake's only state.
  mutable std::chrono::steady_clock::duration advanced_{};
  std::optional<std::chrono::system_clock::time_point> wall_start_;
};

}  // namespace pt::test
