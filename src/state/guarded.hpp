#pragma once
// A value behind its own lock. Readers and one-step changes that throw leave the value
// as it was, so they never poison it; only a general change that throws may leave it
// half-made, and then the value is poisoned: readers see no value instead of failing,
// and the poisoning is reported once.
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace pt {

// Told once, when a throwing change poisons a value, with that change's exception.
using PoisonReport = std::function<void(std::exception_ptr)>;

template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  void set_poison_report(PoisonReport report) {
    std::lock_guard lock(mutex_);
    report_ = std::move(report);
  }

  // Runs `f(const T&)` under the lock; false when the value is poisoned. A throw
  // passes on and leaves the value usable.
  template <class F>
  bool read(F&& f) const {
    std::lock_guard lock(mutex_);
    if (poisoned_) return false;
    f(static_cast<const T&>(value_));
    return true;
  }

  // Runs `f(T&)` for a change made in one step that leaves a whole value even when it
  // throws (one map insertion or erase, a pointer assignment): a throw passes on and
  // leaves the value usable. False when the value is poisoned.
  template <class F>
  bool update(F&& f) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return false;
    f(value_);
    return true;
  }

  // Runs `f(T&)` for any other change; a throw may have left it half-made, so it
  // poisons the value (reported once) before passing on. False when poisoned.
  template <class F>
  bool with(F&& f) {
    std::unique_lock lock(mutex_);
    if (poisoned_) return false;
    try {
      f(value_);
    } catch (...) {
      poisoned_ = true;
      lock.unlock();
      tell(std::current_exception());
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
  // The report never adds a second failure to the one being passed on.
  void tell(std::exception_ptr error) const noexcept {
    try {
      PoisonReport report;
      {
        std::lock_guard lock(mutex_);
        report = report_;
      }
      if (report) report(std::move(error));
    } catch (...) {
    }
  }

  mutable std::mutex mutex_;
  T value_{};
  bool poisoned_ = false;
  PoisonReport report_;
};

}  // namespace pt
