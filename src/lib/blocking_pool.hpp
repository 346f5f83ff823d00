#pragma once
// A pool for blocking work that grows on demand: a job never waits for another job
// to finish (AI calls can hold a thread for a minute). Idle threads end after a while.
// Threads are never joined: running jobs are not awaited when the program quits.
#include <functional>
#include <memory>

#include "util/result.hpp"
#include "util/thread_start.hpp"

namespace pt {

class BlockingPool {
 public:
  explicit BlockingPool(std::size_t max_threads = 512, ThreadStart start = start_thread);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  // The job runs once a thread has it. When it needs a thread of its own and none can
  // be started, it never runs and the failure's text is returned: the caller answers
  // for it once, and the pool is as it was.
  Status submit(std::function<void()> job);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  ThreadStart start_;
};

}  // namespace pt
