// start_scan's gate and argument handling, and cancel_scan's answers.
#include <gtest/gtest.h>

#include "commands/command_handlers.hpp"
#include "support/command_context.hpp"
#include "support/recording_event_sink.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

using test::call_command;

// A missing log file reads as empty text, so a check on its content fails with a message rather
// than on an absent value.
std::string todays_log() {
  auto date = format_local(std::chrono::system_clock::now(), "%Y-%m-%d");
  return read_file(app_data_file("logs/" + date + ".txt").value()).value_or("");
}

// Two of the probed folders exist and one does not. That neither proves nor disproves the access,
// so the state is "unknown" and the scan is refused just as it would be without access.
TEST(StartScan, RefusedWithTheHintWhenFullDiskAccessIsNotConfirmed) {
  test::TempHome home;
  home.mkdir("Library/Mail");
  home.mkdir("Library/Containers");  // ~/Library/Safari is missing
  auto ctx = test::make_command_context();
  auto events = std::make_shared<test::RecordingEvents>();
  // The recorder shows that nothing was emitted, and the pool is there so that the refusal cannot
  // be put down to having nowhere to run the scan.
  ctx.events = events;
  ctx.pool = std::make_shared<BlockingPool>();

  auto answer = call_command(ctx, cmd_start_scan, "start_scan");
  ASSERT_FALSE(answer);
  EXPECT_EQ(
      answer.error(),
      "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App 后重新检测，再开始全盘扫描。"
      "未通过探针：Safari 数据。");
  // blockedHints stays empty because the missing folder is not a denied one. The answer names it
  // as a failed probe instead.
  EXPECT_NE(todays_log().find("Scan blocked because Full Disk Access is missing | "
                              "{\"blockedHints\":[],\"fullDiskAccess\":\"unknown\"}"),
            std::string::npos)
      << todays_log();
  EXPECT_EQ(events->events().size(), 0u);
  // Starts as true so that the test fails if read never calls the function.
  bool any_job = true;
  ctx.state->scan_jobs->read([&](const auto& jobs) { any_job = !jobs.empty(); });
  EXPECT_FALSE(any_job);
}

TEST(StartScan, MalformedOptionsAreRefusedBeforeAnythingElse) {
  test::TempHome home;  // no Full Disk Access either: the argument error comes first
  auto ctx = test::make_command_context();
  // Options may also come as an array of fields by position, so two elements are a wrong length
  // and not a wrong type. The other rows have a wrong field type and a value that is no struct at
  // all.
  struct Case {
    Json options;
    const char* error;
  } cases[] = {
      {Json::array({nullptr, nullptr}),
       "invalid args `options` for command `start_scan`: invalid length 2, expected struct "
       "ScanOptions with 6 "
       "elements"},
      {Json{{"includeHidden", "yes"}},
       "invalid args `options` for command `start_scan`: invalid type: string \"yes\", expected a "
       "boolean"},
      {Json("all"),
       "invalid args `options` for command `start_scan`: invalid type: string \"all\", expected "
       "struct ScanOptions"},
  };
  for (const auto& c : cases) {
    auto answer = call_command(ctx, cmd_start_scan, "start_scan", Json{{"options", c.options}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), c.error);
  }
}

TEST(CancelScan, AnswersNullAndSetsOnlyARegisteredFlag) {
  auto ctx = test::make_command_context();
  // The flag is a shared pointer, so the copy put in the map and this one refer to the same
  // atomic, and the test sees what the command sets.
  CancelFlag flag = std::make_shared<std::atomic<bool>>(false);
  ctx.state->scan_jobs->update([&](auto& jobs) { jobs["s1"] = flag; });
  // An id with no job gets the same null as a real one, so the caller cannot tell from the answer
  // whether anything was cancelled.
  EXPECT_EQ(call_command(ctx, cmd_cancel_scan, "cancel_scan", {{"scanId", "other"}}).value(),
            Json(nullptr));
  EXPECT_FALSE(flag->load());
  EXPECT_EQ(call_command(ctx, cmd_cancel_scan, "cancel_scan", {{"scanId", "s1"}}).value(),
            Json(nullptr));
  EXPECT_TRUE(flag->load());
  // Leaving out the id is an argument error, unlike giving an unknown one.
  EXPECT_EQ(call_command(ctx, cmd_cancel_scan, "cancel_scan", Json::object()).error(),
            "invalid args `scanId` for command `cancel_scan`: command cancel_scan missing required "
            "key scanId");
}

}  // namespace
}  // namespace pt
