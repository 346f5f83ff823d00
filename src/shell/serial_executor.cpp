/*
 * Queues tasks under a mutex and runs them on one owned thread, which sleeps on a condition
 * variable while the queue is empty.
 */
#include "shell/serial_executor.hpp"

#include "lib/log_files.hpp"
#include "util/exception_text.hpp"

namespace pt {
namespace {

// A task that throws stops nothing else, but it leaves a line.
void log_escaped_failure() noexcept {
  try {
    log_backend("error", "serial", "Serial task failed", Json{{"error", current_exception_text()}});
  } catch (...) {
  }
}

}  // namespace

// thread_ is the last member, so everything loop() uses exists before it starts.
SerialExecutor::SerialExecutor() : thread_([this] { loop(); }) {}

SerialExecutor::~SerialExecutor() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_all();
  thread_.join();
}

void SerialExecutor::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  ready_.notify_one();
}

void SerialExecutor::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    // Stopping alone does not end the loop: tasks still queued run first, and the destructor waits
    // for them.
    if (tasks_.empty()) return;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    // Unlocked so that a task can itself call post().
    lock.unlock();
    try {
      task();
    } catch (...) {
      log_escaped_failure();
    }
    lock.lock();
  }
}

}  // namespace pt
