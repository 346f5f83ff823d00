#include "shell/serial_executor.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/temp_home.hpp"
#include "support/todays_log.hpp"

namespace pt {
namespace {

// Tasks posted from many threads run one at a time, each poster's in its order, and
// the executor's end runs what was already posted. A throwing task stops nothing.
TEST(SerialExecutor, RunsTasksOneAtATimeInPostingOrder) {
  test::TempHome home;  // the throwing tasks' lines go to its log
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::vector<std::pair<int, int>> seen;  // touched only on the executor's thread
  {
    SerialExecutor executor;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
      posters.emplace_back([&, t] {
        for (int i = 0; i < 200; ++i) {
          executor.post([&, t, i] {
            if (running.fetch_add(1) != 0) overlapped = true;
            seen.emplace_back(t, i);
            running.fetch_sub(1);
          });
          if (i % 50 == 0) executor.post([] { throw std::runtime_error("escaped"); });
        }
      });
    for (auto& p : posters) p.join();
  }
  EXPECT_FALSE(overlapped);
  ASSERT_EQ(seen.size(), 800u);
  std::map<int, int> next;
  for (auto [t, i] : seen) EXPECT_EQ(i, next[t]++) << "poster " << t;
}

// A task that throws leaves an error line with what it threw.
TEST(SerialExecutor, LogsWhatATaskThrew) {
  test::TempHome home;
  {
    SerialExecutor executor;
    executor.post([] { throw std::runtime_error("the task broke"); });
    executor.post([] { throw 7; });
  }
  auto lines = test::todays_log_lines_with("Serial task failed");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find(R"({"error":"the task broke"})"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find(R"({"error":"unknown failure"})"), std::string::npos) << lines[1];
  EXPECT_NE(lines[0].find("ERROR"), std::string::npos) << lines[0];
}

}  // namespace
}  // namespace pt
