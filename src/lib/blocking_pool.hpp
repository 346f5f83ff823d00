#pragma once
// A pool for blocking work that grows on demand: a job never waits for another job
// to finish (AI calls can hold a thread for a minute). Idle threads end after a while.
// Threads are never joined: running jobs are not awaited when the program quits.
#include <functional>
#include <memory>

namespace pt {

class BlockingPool {
 public:
  explicit BlockingPool(std::size_t max_threads = 512);
  ~BlockingPool();
  BlockingPool(const BlockingPool&) = delete;
  BlockingPool& operator=(const BlockingPool&) = delete;

  void submit(std::function<void()> job);

  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace pt
