// What a clean or one-click job does with failures that are not an item's check: a
// history that cannot be written, and an exception escaping an item.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

#include "clean_plan/build_deep_clean_plan.hpp"
#include "clean_plan/plan_environment.hpp"
#include "commands/clean/clean_job_fixture.hpp"
#include "commands/clean/deep_clean_job.hpp"
#include "commands/clean/run_clean_job.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/prefs.hpp"
#include "support/unprivileged.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// The job runs as a user who may not write the application data folder (0555) or
// may not even open it to take the history lock (0333): its outcome still reaches the
// page, and the history failure reaches the log with the system's error.
TEST(CleanJobFailures, AnUnwritableDataFolderIsLoggedAndTheJobStillEnds) {
  for (unsigned mode : {0555u, 0333u}) {
    test::CleanJobFixture f;
    f.home.write("c/x", "x");
    test::restrict_app_data_folder(mode);
    auto job = f.job({f.item("~/c/gone", 1)});
    auto answer = test::run_unprivileged([&] {
      run_clean_job(f.ctx, job);
      return std::string("ran");
    });
    ::chmod(app_data_dir().value().c_str(), 0755);
    ASSERT_EQ(answer, "ran") << std::oct << mode;
    EXPECT_FALSE(fs::exists(app_data_file(kCleanHistoryFile).value())) << std::oct << mode;
    EXPECT_EQ(f.log_lines_with("Clean history entry could not be saved"), 1) << std::oct << mode;
    EXPECT_EQ(f.log_lines_with("Permission denied (os error 13)"), 1) << std::oct << mode;
    EXPECT_EQ(f.log_lines_with("Clean job finished"), 1) << std::oct << mode;
  }
}

// An exception escaping one item is that item's failure; the job goes on, sends its
// final event and writes its history.
TEST(CleanJobFailures, AnExceptionFailsTheItemAndTheJobGoesOn) {
  test::CleanJobFixture f;
  f.home.write("c/a", "a");
  f.home.write("c/b", "b");
  int calls = 0;
  RemovalHooks hooks;
  hooks.between_check_and_act = [&](const CheckedTarget&) {
    if (calls++ == 0) throw std::runtime_error("boom");
  };
  run_clean_job(f.ctx, f.job({f.item("~/c/a", 1), f.item("~/c/b", 1)}), hooks);
  EXPECT_EQ(f.trash->moved(), std::vector<std::string>{f.home.path("c/b")});
  auto events = f.progress();
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events.back()["phase"], "完成");
  EXPECT_EQ(events.back()["failedCount"], 1);
  EXPECT_EQ(events.back()["lastFailureReason"], "boom");
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->front().failures.size(), 1u);
  EXPECT_EQ(history->front().failures[0].reason, "boom");
  EXPECT_EQ(history->front().succeeded_count, 1u);
}

TEST(CleanJobFailures, AnExceptionFailsTheOneClickItemAndTheJobGoesOn) {
  test::CleanJobFixture f;
  f.home.write("Library/Caches/One/f", "1");
  f.home.write("Library/Caches/Two/f", "2");
  auto env = plan_environment(f.ctx);
  std::vector<std::string> ids;
  for (const auto& group : build_deep_clean_plan(default_prefs(), env).groups)
    for (const auto& item : group.items)
      if (item.path == f.home.path("Library/Caches/One") ||
          item.path == f.home.path("Library/Caches/Two"))
        ids.push_back(item.id);
  ASSERT_EQ(ids.size(), 2u);
  int calls = 0;
  RemovalHooks hooks;
  hooks.between_check_and_act = [&](const CheckedTarget&) {
    if (calls++ == 0) throw 7;  // not even a std::exception
  };
  auto result = run_deep_clean_job(f.ctx, env, default_prefs(), ids, hooks);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->succeeded_count, 1u);
  ASSERT_EQ(result->failed_items.size(), 1u);
  EXPECT_EQ(result->failed_items[0].reason, "unknown failure");
  std::vector<Json> events;
  for (const auto& e : f.events->events())
    if (e.name == kDeepCleanProgressEvent) events.push_back(Json::parse(e.payload_json));
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events.back()["phase"], "完成");
  EXPECT_EQ(events.back()["lastFailureReason"], "unknown failure");
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  EXPECT_EQ(history->front().failed_count, 1u);
}

}  // namespace
}  // namespace pt
