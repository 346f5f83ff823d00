// The stores rewritten whole hold their lock between processes too: processes that
// append history and record feedback on one home at once lose no entry.
#include "lib/store_lock.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "ai/feedback/ai_feedback_store.hpp"
#include "lib/clean_history_store.hpp"
#include "support/history_entry.hpp"
#include "support/temp_home.hpp"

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
  std::set<std::string> history;
  for (const auto& e : load_clean_history().value_or(std::vector<CleanHistoryEntry>{}))
    history.insert(e.id);
  std::set<std::string> feedback;
  for (const auto& r : load_ai_feedback())
    if (r.target_id) feedback.insert(*r.target_id);
  EXPECT_EQ(history.size(), std::size_t{kWriters * kEach});
  EXPECT_EQ(feedback, history);
}

}  // namespace
}  // namespace pt
