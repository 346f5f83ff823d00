#include "lib/blocking_pool.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "lib/log_files.hpp"
#include "util/exception_text.hpp"

namespace pt {

struct BlockingPool::Shared {
  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;
  std::size_t max_threads = 0;
  bool stopping = false;
};

namespace {

void run_worker(std::shared_ptr<BlockingPool::Shared> s);

void log_escaped_failure() noexcept {
  try {
    log_backend("error", "pool", "Blocking job failed", Json{{"error", current_exception_text()}});
  } catch (...) {
  }
}

}  // namespace

BlockingPool::BlockingPool(std::size_t max_threads) : shared_(std::make_shared<Shared>()) {
  shared_->max_threads = max_threads;
}

BlockingPool::~BlockingPool() {
  std::lock_guard lock(shared_->mutex);
  shared_->stopping = true;
  shared_->ready.notify_all();
}

void BlockingPool::submit(std::function<void()> job) {
  std::unique_lock lock(shared_->mutex);
  shared_->queue.push_back(std::move(job));
  if (shared_->idle >= shared_->queue.size() || shared_->threads >= shared_->max_threads) {
    shared_->ready.notify_one();
    return;
  }
  ++shared_->threads;
  lock.unlock();
  std::thread([s = shared_] { run_worker(s); }).detach();
}

namespace {

void run_worker(std::shared_ptr<BlockingPool::Shared> s) {
  std::unique_lock lock(s->mutex);
  for (;;) {
    ++s->idle;
    bool woke = s->ready.wait_for(lock, std::chrono::seconds(10),
                                  [&] { return s->stopping || !s->queue.empty(); });
    --s->idle;
    if (!woke || s->queue.empty()) {
      --s->threads;
      return;
    }
    auto job = std::move(s->queue.front());
    s->queue.pop_front();
    lock.unlock();
    try {
      job();
    } catch (...) {
      // Jobs answer their own errors; an escaped exception must not end the program,
      // and must not pass unseen either.
      log_escaped_failure();
    }
    lock.lock();
  }
}

}  // namespace
}  // namespace pt
