#pragma once
// A Clock for tests: the steady time moves only when the test (or a pause) moves it.
// The wall clock is the real one moved on by as much, so that file ages set from the
// real time hold.
#include "platform/clock.hpp"

namespace pt::test {

class FakeClock : public Clock {
 public:
  std::chrono::steady_clock::time_point steady_now() const override {
    return std::chrono::steady_clock::time_point(advanced_);
  }
  std::chrono::system_clock::time_point system_now() const override {
    return std::chrono::system_clock::now() +
           std::chrono::duration_cast<std::chrono::system_clock::duration>(advanced_);
  }
  void sleep_for(std::chrono::milliseconds pause) const override { advance(pause); }

  void advance(std::chrono::steady_clock::duration by) const { advanced_ += by; }

 private:
  // Pauses happen through a const Clock; the time moved on is the fake's only state.
  mutable std::chrono::steady_clock::duration advanced_{};
};

}  // namespace pt::test
