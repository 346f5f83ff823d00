#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "lib/blocking_pool.hpp"
#include "support/thread_limit.hpp"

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
        EXPECT_TRUE(pool.submit([finished, sum, v = t * 100 + i] {
          *sum += v;
          finished->one();
        }));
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
    EXPECT_TRUE(pool.submit([finished, gate] {
      if (gate->wait_for(1)) finished->one();
    }));
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(pool.submit([] { throw std::runtime_error("escaped"); }));
  EXPECT_TRUE(pool.submit([gate] { gate->one(); }));
  ASSERT_TRUE(finished->wait_for(4));
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(pool.submit([finished] { finished->one(); }));
  EXPECT_TRUE(finished->wait_for(24));
}

// No thread to be had: the job that needed one never runs and the caller is told, once;
// the pool's count stays true, so a thread that can be had later is started. Here the
// later job opens the gate the first two wait at: counted as started, the failed thread
// would leave it queued with no thread for it, and the first two would wait for ever.
TEST(BlockingPool, AJobWhoseThreadCannotStartIsHandedBackAndThePoolGoesOn) {
  auto finished = std::make_shared<Finished>();
  auto gate = std::make_shared<Finished>();
  auto stranded = std::make_shared<std::atomic<bool>>(false);
  test::ThreadLimit limit(2);
  BlockingPool pool(3, limit.start());
  for (int i = 0; i < 2; ++i)
    ASSERT_TRUE(pool.submit([finished, gate] {
      if (gate->wait_for(1)) finished->one();
    }));
  Status refused = pool.submit([stranded] { *stranded = true; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Resource temporarily unavailable (os error 11)");
  EXPECT_EQ(limit.refused(), 1);

  limit.allow(3);
  ASSERT_TRUE(pool.submit([gate] { gate->one(); }));
  ASSERT_TRUE(finished->wait_for(2));
  EXPECT_EQ(limit.started(), 3);
  // The idle threads take later jobs; the refused one never ran.
  ASSERT_TRUE(pool.submit([finished] { finished->one(); }));
  ASSERT_TRUE(finished->wait_for(3));
  EXPECT_FALSE(*stranded);
}

}  // namespace
}  // namespace pt
