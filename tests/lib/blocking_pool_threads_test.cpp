#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "lib/blocking_pool.hpp"

namespace pt {
namespace {

// Counts finished jobs and lets the test wait for a number of them.
struct Finished {
  std::mutex mutex;
  std::condition_variable changed;
  int count = 0;

  void one() {
    std::lock_guard lock(mutex);
    ++count;
    changed.notify_all();
  }
  // False when they did not all finish within a minute (a pool that starves a job).
  bool wait_for(int n) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::minutes(1), [&] { return count >= n; });
  }
};

TEST(BlockingPool, RunsEveryJobSubmittedFromManyThreads) {
  auto finished = std::make_shared<Finished>();
  auto sum = std::make_shared<std::atomic<long>>(0);
  BlockingPool pool;
  std::vector<std::thread> submitters;
  for (int t = 0; t < 6; ++t)
    submitters.emplace_back([&, t] {
      for (int i = 0; i < 100; ++i)
        pool.submit([finished, sum, v = t * 100 + i] {
          *sum += v;
          finished->one();
        });
    });
  for (auto& s : submitters) s.join();
  ASSERT_TRUE(finished->wait_for(600));
  EXPECT_EQ(sum->load(), 599L * 600 / 2);
}

// A job never waits for another job to end: one that waits for a later one gets
// a thread of its own. A job that throws does not take its thread's later jobs with it.
TEST(BlockingPool, AJobWaitingForALaterJobIsNotStarvedAndThrowingJobsAreContained) {
  auto finished = std::make_shared<Finished>();
  auto gate = std::make_shared<Finished>();
  BlockingPool pool;
  for (int i = 0; i < 4; ++i)
    pool.submit([finished, gate] {
      if (gate->wait_for(1)) finished->one();
    });
  for (int i = 0; i < 20; ++i) pool.submit([] { throw std::runtime_error("escaped"); });
  pool.submit([gate] { gate->one(); });
  ASSERT_TRUE(finished->wait_for(4));
  for (int i = 0; i < 20; ++i) pool.submit([finished] { finished->one(); });
  EXPECT_TRUE(finished->wait_for(24));
}

}  // namespace
}  // namespace pt
