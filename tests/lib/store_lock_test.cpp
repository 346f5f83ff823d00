// The stores rewritten whole hold one lock, between processes and between threads of
// one process: writers on one home at once lose no entry. A lock held elsewhere fails
// the write after a bounded wait instead of holding the command for good.
#include "lib/store_lock.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <optional>
#include <set>
#include <thread>

#include "ai/feedback/ai_feedback_store.hpp"
#include "lib/clean_history_store.hpp"
#include "support/history_entry.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "support/todays_log.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr int kWriters = 3;
constexpr int kEach = 20;  // history keeps 100 entries: 3 × 20 fit

// One writer process: alternately a history entry and a feedback record, then exits
// with the number of failures.
int write_both(int writer) {
  int failures = 0;
  for (int i = 0; i < kEach; ++i) {
    CleanHistoryEntry e =
        test::history_entry("w" + std::to_string(writer) + "-" + std::to_string(i));
    failures += !append_clean_history(e, HistoryRetention{std::chrono::system_clock::now(), 30});
    AiRecommendationFeedbackRequest request{
        .scope = "scan", .target_type = "item", .target_id = e.id, .rating = "useful"};
    failures += !record_ai_feedback(request);
  }
  return failures;
}

// Every history entry and feedback record the writers made, by id.
void expect_every_write_kept(std::size_t writes) {
  std::set<std::string> history;
  for (const auto& e : load_clean_history().value_or(std::vector<CleanHistoryEntry>{}))
    history.insert(e.id);
  std::set<std::string> feedback;
  for (const auto& r : load_ai_feedback())
    if (r.target_id) feedback.insert(*r.target_id);
  EXPECT_EQ(history.size(), writes);
  EXPECT_EQ(feedback, history);
}

TEST(StoreLock, ProcessesWritingHistoryAndFeedbackAtOnceLoseNothing) {
  test::TempHome home;
  std::vector<pid_t> children;
  for (int w = 0; w < kWriters; ++w) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) ::_exit(write_both(w));
    children.push_back(pid);
  }
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
  expect_every_write_kept(kWriters * kEach);
}

// Threads of one process writing both stores at once lose nothing.
TEST(StoreLock, ThreadsWritingHistoryAndFeedbackAtOnceLoseNothing) {
  test::TempHome home;
  std::vector<std::thread> writers;
  std::vector<int> failures(kWriters, 0);
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([w, &failures] { failures[w] = write_both(w); });
  for (auto& writer : writers) writer.join();
  EXPECT_EQ(failures, std::vector<int>(kWriters, 0));
  expect_every_write_kept(kWriters * kEach);
}

// The process's own writers wait for each other past the bound: a long write of its own
// (a large scan synced to disk) must not make a history entry or a feedback record fail.
TEST(StoreLock, HeldByAnotherThreadOfTheProcessItIsWaitedForPastTheBound) {
  test::TempHome home;
  std::optional<Result<StoreLock>> held = StoreLock::take();
  ASSERT_TRUE(*held) << held->error();
  std::atomic<bool> done{false};
  Result<StoreLock> second = fail("not tried");
  std::thread waiter([&] {
    second = StoreLock::take();
    done = true;
  });
  std::this_thread::sleep_for(kStoreLockWait + std::chrono::milliseconds{300});
  EXPECT_FALSE(done);
  held.reset();
  waiter.join();
  EXPECT_TRUE(second) << second.error();
}

// A process that holds the data folder's lock (anyone who can open the folder could):
// it locks, tells the parent through a pipe, and waits until it is ended.
class LockHolder {
 public:
  explicit LockHolder(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
      char held = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &held, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 'n';
    locked_ = pid_ > 0 && ::read(ready[0], &held, 1) == 1 && held == 'y';
    ::close(ready[0]);
  }
  ~LockHolder() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool locked() const { return locked_; }

 private:
  pid_t pid_ = -1;
  bool locked_ = false;
};

Json feedback_args() {
  return {{"request", {{"scope", "scan"}, {"targetType", "item"}, {"rating", "useful"}}}};
}

TEST(StoreLock, ALockHeldByAnotherProcessFailsTheWriteWithinTheBound) {
  test::TempHome home;
  test::TestContext t;
  std::string folder = *app_data_dir();
  ASSERT_TRUE(create_dirs(folder));
  std::chrono::steady_clock::duration waited{};
  {
    LockHolder holder(folder);
    ASSERT_TRUE(holder.locked());
    const auto start = std::chrono::steady_clock::now();
    auto recorded = t.call("record_ai_feedback", feedback_args());
    waited = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(recorded);
    EXPECT_EQ(recorded.error(), os_error_text(EWOULDBLOCK));
    Status appended = store_clean_history_entry(test::history_entry("job-locked"),
                                                history_retention(t.context()));
    ASSERT_FALSE(appended);
    EXPECT_EQ(test::todays_log_lines_with("Clean history entry could not be saved").size(), 1u);
    EXPECT_EQ(test::todays_log_lines_with("Data folder stayed locked").size(), 2u);
    // Commands that write nothing answer meanwhile.
    EXPECT_TRUE(t.call("get_prefs"));
    EXPECT_TRUE(t.call("get_ai_feedback_summary"));
  }
  EXPECT_GE(waited, kStoreLockWait);
  EXPECT_LT(waited, kStoreLockWait + std::chrono::seconds(5));
  EXPECT_FALSE(path_exists(*app_data_file("ai-feedback.json")));
  // Once the holder is gone, the next write goes through.
  EXPECT_TRUE(t.call("record_ai_feedback", feedback_args()));
}

}  // namespace
}  // namespace pt
