/*
 * Checks how a command is looked up, given its arguments, run and answered. Calls go in as text
 * through TestContext, which exercises name lookup and argument reading, or straight to
 * Dispatcher::run with a made-up CommandSpec, which isolates what happens around a body. A direct
 * Dispatcher call hands its Result to a callback: an in-place command has to do so before the call
 * returns, while spawned ones are awaited through futures. The bodies in the concurrency test talk
 * through global promises, which must be in place before the calls start.
 */
#include "lib/dispatcher.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <future>
#include <stdexcept>
#include <vector>

#include "lib/blocking_pool.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "support/thread_limit.hpp"

namespace pt {
namespace {

using test::TempHome;
using test::TestContext;

TEST(Dispatcher, HasEveryCommandOnce) {
  const auto& table = command_table();
  // Adding or removing a command, or changing its mode, means changing these counts: 39 rows, 24
  // of them in place, leave 15 spawned.
  ASSERT_EQ(table.size(), 39u);
  int in_place = 0;
  for (const auto& spec : table) {
    // Comparing addresses rather than names catches duplicates: a lookup gives one address per
    // name, so one of two rows with the same name would fail here.
    EXPECT_EQ(find_command(spec.name), &spec);
    if (spec.mode == RunMode::InPlace) {
      ++in_place;
      EXPECT_TRUE(spec.failure_prefix.empty()) << spec.name;
    } else {
      EXPECT_FALSE(spec.failure_prefix.empty()) << spec.name;
    }
  }
  EXPECT_EQ(in_place, 24);
}

TEST(Dispatcher, ArgumentErrorsHaveExactTexts) {
  TempHome home;
  TestContext t;
  // Names match exactly: case counts, and a trailing blank is kept, hence the two blanks in
  // `get_prefs  not found`. When both arguments are wrong, as with date true and outputPath 5,
  // only date is reported. Inside `request` a repeated field is an error, unlike a repeated key at
  // the top level.
  struct Case {
    std::string command;
    std::string args;
    std::string error;
  } cases[] = {
      {"Get_prefs", "{}", "Command Get_prefs not found"},
      {"get_prefs ", "{}", "Command get_prefs  not found"},
      {"", "{}", "Command  not found"},
      {"cancel_scan", "{}",
       "invalid args `scanId` for command `cancel_scan`: command cancel_scan missing required key "
       "scanId"},
      {"cancel_scan", R"({"scanId":null})",
       "invalid args `scanId` for command `cancel_scan`: invalid type: null, expected a string"},
      {"cancel_scan", R"({"scanId":5})",
       "invalid args `scanId` for command `cancel_scan`: invalid type: integer `5`, expected a "
       "string"},
      {"export_log_for_date", R"({"date":"2026-05-06"})",
       "invalid args `outputPath` for command `export_log_for_date`: command export_log_for_date "
       "missing required key outputPath"},
      {"export_log_for_date", R"({"date":true,"outputPath":5})",
       "invalid args `date` for command `export_log_for_date`: invalid type: boolean `true`, "
       "expected a string"},
      {"log_frontend", R"({"request":{"level":"info"}})",
       "invalid args `request` for command `log_frontend`: missing field `message`"},
      {"log_frontend", R"({"request":{"level":"info","message":"a","message":"b"}})",
       "invalid args `request` for command `log_frontend`: duplicate field `message`"},
      {"log_frontend", R"({"request":"text"})",
       "invalid args `request` for command `log_frontend`: invalid type: string \"text\", "
       "expected struct FrontendLogRequest"},
      {"log_frontend", R"({"request":{"level":1,"message":"m"}})",
       "invalid args `request` for command `log_frontend`: invalid type: integer `1`, expected a "
       "string"},
      {"log_frontend", "[1]",
       "invalid args `request` for command `log_frontend`: invalid type: sequence, expected a map "
       "of named arguments"},
  };
  for (const auto& c : cases) {
    auto answer = t.call_text(c.command, c.args);
    ASSERT_FALSE(answer) << c.command << " " << c.args;
    EXPECT_EQ(answer.error(), c.error) << c.command << " " << c.args;
  }
  // A rejected call touched nothing: no file was written.
  EXPECT_FALSE(std::filesystem::exists(home.path("Library")));
}

// The command may still fail for a reason of its own, so only the argument error is ruled out.
// Empty argument text has to pass as well, like an object without keys.
TEST(Dispatcher, OptionalArgumentMissingOrNullIsAbsent) {
  TempHome home;
  TestContext t;
  for (const char* args : {"{}", R"({"scanId":null})", ""}) {
    auto answer = t.call_text("get_scan_results", args);
    if (!answer) {
      EXPECT_EQ(answer.error().find("invalid args"), std::string::npos) << args;
    }
  }
}

// The later date, 2026-02-30, has the right shape but is no real day, so the answer is the
// command's own text about the date and not an argument error for the repeated key.
TEST(Dispatcher, LastRepeatedTopLevelKeyWins) {
  TempHome home;
  TestContext t;
  auto answer =
      t.call_text("export_log_for_date", R"({"date":"bad","date":"2026-02-30","outputPath":"x"})");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "请选择有效日期");
}

Result<Json> throws_logic(AppContext&, ArgReader&) {
  throw std::logic_error("boom");
}
// An int is no std::exception, so only a catch-all handler can turn it into an answer.
Result<Json> throws_other(AppContext&, ArgReader&) {
  throw 42;
}

TEST(Dispatcher, EscapedExceptionsBecomeRejections) {
  TestContext t;
  Dispatcher d(t.context());
  auto run = [&](const CommandSpec& spec) {
    // A std::promise cannot be copied; sharing it lets the callback be copied and keeps the
    // promise alive until the answer arrives.
    auto promise = std::make_shared<std::promise<Result<Json>>>();
    auto future = promise->get_future();
    d.run(spec, ArgReader(std::string(spec.name), Json::object()),
          [promise](Result<Json> r) { promise->set_value(std::move(r)); });
    // Blocks until the callback runs, so a call that is never answered hangs here.
    return future.get();
  };
  EXPECT_EQ(run({"x", RunMode::InPlace, "", throws_logic}).error(), "boom");
  EXPECT_FALSE(run({"x", RunMode::InPlace, "", throws_other}));
  auto spawned = run({"x", RunMode::Spawned, "AI 测试任务执行失败", throws_logic});
  ASSERT_FALSE(spawned);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // its colon and leaves the rest of the text open.
  EXPECT_EQ(spawned.error().rfind("AI 测试任务执行失败: ", 0), 0u) << spawned.error();
}

TEST(Dispatcher, InPlaceAnswersBeforeReturning) {
  TempHome home;
  TestContext t;
  Dispatcher d(t.context());
  bool answered = false;
  // No waiting is needed on the plain flag, because the callback must have run by the time invoke
  // returns.
  d.invoke("get_log_directory", "{}", [&](Result<Json>) { answered = true; });
  EXPECT_TRUE(answered);
}

// Two spawned calls that each wait for the other can only finish if they run at once.
std::shared_ptr<std::promise<void>> g_first, g_second;
// Blocks until second_waits has run. If spawned calls were queued one behind the other, this one
// would never end.
Result<Json> first_waits(AppContext&, ArgReader&) {
  g_first->set_value();
  g_second->get_future().wait();
  return Json(1);
}
Result<Json> second_waits(AppContext&, ArgReader&) {
  g_second->set_value();
  return Json(2);
}

TEST(Dispatcher, SpawnedCallsRunConcurrently) {
  TestContext t;
  Dispatcher d(t.context());
  // Both are made before either call starts, because the bodies dereference them at once. A
  // promise can be set only once, so a repeated run needs new ones.
  g_first = std::make_shared<std::promise<void>>();
  g_second = std::make_shared<std::promise<void>>();
  std::promise<int> a, b;
  d.run({"a", RunMode::Spawned, "p", first_waits}, ArgReader("a", Json::object()),
        [&](Result<Json> r) { a.set_value(r->get<int>()); });
  d.run({"b", RunMode::Spawned, "p", second_waits}, ArgReader("b", Json::object()),
        [&](Result<Json> r) { b.set_value(r->get<int>()); });
  // b comes first because a cannot finish without it. Waiting for both also keeps these local
  // promises alive until the callbacks have used them.
  EXPECT_EQ(b.get_future().get(), 2);
  EXPECT_EQ(a.get_future().get(), 1);
}

// Atomic because the spawned body and the test may touch it from different threads. The count is
// also the answer, so the later Json(1) shows that the refused call never reached the body.
std::atomic<int> g_bodies_run{0};
Result<Json> counts_its_runs(AppContext&, ArgReader&) {
  return Json(++g_bodies_run);
}

// A spawned call whose thread cannot be started is answered at once, and once, with the
// failure under its prefix; its body never runs, and a later call gets a thread.
TEST(Dispatcher, ASpawnedCallWithNoThreadForItIsAnsweredOnceWithTheFailure) {
  TestContext t;
  // With a limit of 0 no thread can be started until allow(1) further down.
  test::ThreadLimit limit(0);
  t.context().pool = std::make_shared<BlockingPool>(512, limit.start());
  Dispatcher d(t.context());
  const CommandSpec spec{"x", RunMode::Spawned, "AI 测试任务执行失败", counts_its_runs};
  std::vector<Result<Json>> refused;
  d.run(spec, ArgReader("x", Json::object()),
        [&](Result<Json> r) { refused.push_back(std::move(r)); });
  // Checked without waiting: the refusal has to arrive within run itself.
  ASSERT_EQ(refused.size(), 1u);
  ASSERT_FALSE(refused[0]);
  EXPECT_EQ(refused[0].error(),
            "AI 测试任务执行失败: Resource temporarily unavailable (os error 11)");

  limit.allow(1);
  std::promise<Result<Json>> later;
  d.run(spec, ArgReader("x", Json::object()), [&](Result<Json> r) { later.set_value(r); });
  EXPECT_EQ(later.get_future().get(), Json(1));
  // Still one: having a thread to spare does not bring the refused call back.
  EXPECT_EQ(refused.size(), 1u);
  EXPECT_EQ(g_bodies_run, 1);
}

TEST(Events, NamesAreCheckedAndPayloadsSerialisedOnce) {
  test::RecordingEvents sink;
  // Names made of letters, `-` and `:` pass. A blank, a dot or an empty name is refused and leaves
  // nothing in the sink, so five calls give two events.
  EXPECT_TRUE(emit_event(sink, "menu:new-scan", nullptr));
  EXPECT_TRUE(emit_event(sink, "scan-progress", Json::object({{"progress", progress_value(0)}})));
  EXPECT_FALSE(emit_event(sink, "bad name", nullptr));
  EXPECT_FALSE(emit_event(sink, "", nullptr));
  EXPECT_FALSE(emit_event(sink, "a.b", nullptr));
  auto events = sink.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload_json, "null");
  // Zero progress is written as 0.0, not 0, so the reader sees a decimal number from the start.
  EXPECT_EQ(events[1].payload_json, R"({"progress":0.0})");
}

}  // namespace
}  // namespace pt
