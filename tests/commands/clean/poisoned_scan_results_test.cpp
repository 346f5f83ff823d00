// A scan results map poisoned by a failed change: one log line says so, and a clean that
// cannot read the results is refused with a text instead of running as an empty job.
#include <gtest/gtest.h>

#include <stdexcept>

#include "scanner/scan_lookup.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "support/todays_log.hpp"

namespace pt {
namespace {

constexpr const char* kPoisoned = "Shared state field poisoned";

TEST(PoisonedScanResults, AreLoggedOnceAndACleanIsRefusedWithAText) {
  test::TempHome home;
  test::TestContext t;
  ScanResultStore& results = *t.context().state->scan_results;
  ScanResult scan;
  scan.scan_id = "scan-a";
  scan.categories.push_back(Category{.id = "cat"});
  scan.categories[0].items.push_back(CleanItem{.id = "cat:/x", .path = home.write("x", "x")});
  store_scan_result(results, scan);

  EXPECT_THROW((void)results.with([](auto& map) {
    map.clear();
    throw std::runtime_error("change broke halfway");
  }),
               std::runtime_error);
  // A later change meets the poisoned map and is refused without a second line.
  EXPECT_FALSE(results.with([](auto&) { throw std::runtime_error("never runs"); }));

  auto lines = test::todays_log_lines_with(kPoisoned);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(R"("error":"change broke halfway")"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(R"("field":"scan_results")"), std::string::npos) << lines[0];

  for (int attempt = 0; attempt < 2; ++attempt) {
    auto answer =
        t.call("clean_items", {{"request", {{"itemIds", {"cat:/x"}}, {"mode", "trash"}}}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "扫描状态读取失败");
  }
  EXPECT_TRUE(t.events().payloads("clean-progress").empty());
  EXPECT_TRUE(test::todays_log_lines_with("Clean job started").empty());
  EXPECT_EQ(test::todays_log_lines_with(kPoisoned).size(), 1u);
}

}  // namespace
}  // namespace pt
