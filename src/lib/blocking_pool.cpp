#include "lib/blocking_pool.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>

#include "lib/log_files.hpp"
#include "util/exception_text.hpp"
#include "util/text.hpp"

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

BlockingPool::BlockingPool(std::size_t max_threads, ThreadStart start)
    : shared_(std::make_shared<Shared>()), start_(std::move(start)) {
  shared_->max_threads = max_threads;
}

BlockingPool::~BlockingPool() {
  std::lock_guard lock(shared_->mutex);
  shared_->stopping = true;
  shared_->ready.notify_all();
}

Status BlockingPool::submit(std::function<void()> job) {
  std::lock_guard lock(shared_->mutex);
  if (shared_->idle > shared_->queue.size() || shared_->threads >= shared_->max_threads) {
    shared_->queue.push_back(std::move(job));
    shared_->ready.notify_one();
    return {};
  }
  // Started under the lock, before the job is queued: a thread that cannot be had
  // leaves the queue and the count as they were, and the job with the caller. The new
  // thread waits for the lock, then finds its job.
  try {
    start_([s = shared_] { run_worker(s); }).detach();
  } catch (const std::system_error& e) {
    return fail(os_error_text(e.code().value()));
  } catch (...) {
    return fail(current_exception_text());
  }
  ++shared_->threads;
  shared_->queue.push_back(std::move(job));
  return {};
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
