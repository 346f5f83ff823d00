#pragma once
// A value behind its own lock. A body that throws marks the value poisoned; readers
// then see no value instead of failing.
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

namespace pt {

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Runs `f(T&)` under the lock; false when the value is poisoned.
  template <class F>
  bool with(F&& f) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return false;
    try {
      f(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return true;
  }

  // Copies the value out under the lock.
  std::optional<T> get() const {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::nullopt;
    return value_;
  }

  bool poisoned() const {
    std::lock_guard lock(mutex_);
    return poisoned_;
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
  bool poisoned_ = false;
};

}  // namespace pt
