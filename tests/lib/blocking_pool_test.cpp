#include "lib/blocking_pool.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <stdexcept>

#include "lib/log_files.hpp"
#include "support/temp_home.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// A job that throws does not end the program and does not pass unseen: its text is
// logged. One thread, so the second job runs after the first has been handled.
TEST(BlockingPool, LogsWhatAJobLetsEscape) {
  test::TempHome home;
  BlockingPool pool(1);
  std::promise<void> done;
  ASSERT_TRUE(pool.submit([] { throw std::runtime_error("lost disk"); }));
  ASSERT_TRUE(pool.submit([&] { done.set_value(); }));
  done.get_future().wait();
  auto file = log_file_for_date(format_local(std::chrono::system_clock::now(), "%Y-%m-%d"));
  ASSERT_TRUE(file);
  std::ifstream in(*file);
  std::string line;
  ASSERT_TRUE(std::getline(in, line));
  EXPECT_NE(line.find("Blocking job failed | {\"error\":\"lost disk\"}"), std::string::npos)
      << line;
}

}  // namespace
}  // namespace pt
