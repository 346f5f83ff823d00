#pragma once
// A value behind its own lock. Every change is made in one step (one map insertion or
// erase, an assignment), so a change that throws leaves a whole value and the lock
// free: nothing is ever left half-made.
#include <mutex>
#include <utility>

namespace pt {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Runs `f(const T&)` under the lock.
  template <class F>
  void read(F&& f) const {
    std::lock_guard lock(mutex_);
    f(static_cast<const T&>(value_));
  }

  // Runs `f(T&)`, a change made in one step, under the lock.
  template <class F>
  void update(F&& f) {
    std::lock_guard lock(mutex_);
    f(value_);
  }

  // Copies the value out under the lock.
  T get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace pt
