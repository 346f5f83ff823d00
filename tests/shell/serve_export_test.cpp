// Exports through the browser server: a FIFO at the target is refused at once, and the
// commands asked meanwhile are answered. Two servers on one home (as the window and the
// server may be) lose none of each other's feedback.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <thread>

#include "ai/feedback/ai_feedback_store.hpp"
#include "support/fifo_release.hpp"
#include "support/serve_process.hpp"
#include "support/temp_home.hpp"
#include "util/replace_file.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::kAppData;
using test::ServeProcess;

TEST(ServeExport, AFifoTargetIsRefusedAndOtherCommandsAreAnsweredMeanwhile) {
  test::TempHome home;
  home.write(kAppData + "logs/2026-05-05.txt", "lines\n");
  std::string fifo = home.mkdir("Downloads") + "/log.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ServeProcess serve(
      {.home = home.home(),
       .env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellacor-bus"}}});

  auto exported = std::async(std::launch::async, [&] {
    return serve.invoke("export_log_for_date", {{"date", "2026-05-05"}, {"outputPath", fifo}});
  });
  Json prefs, history, apps;
  // Answered while the export is under way or done: nothing holds the command thread.
  EXPECT_TRUE(test::ends_within(std::chrono::seconds(10), fifo, [&] {
    prefs = serve.invoke("get_prefs");
    history = serve.invoke("get_clean_history");
    apps = serve.invoke("list_installed_apps");
  }));
  EXPECT_EQ(prefs["ok"], true) << prefs;
  EXPECT_EQ(history["ok"], true) << history;
  EXPECT_EQ(apps["ok"], true) << apps;
  Json answer;
  EXPECT_TRUE(test::ends_within(std::chrono::seconds(10), fifo, [&] { answer = exported.get(); }));
  EXPECT_EQ(answer["ok"], false) << answer;
  EXPECT_EQ(answer["error"], std::string("导出日志失败: ") + kTargetIsFifo);
  EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST(ServeStores, TwoServersOnOneHomeLoseNoFeedback) {
  test::TempHome home;
  const ServeProcess::Options options{
      .home = home.home(),
      .env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/pellacor-bus"}}};
  ServeProcess window_like(options);
  ServeProcess server(options);
  constexpr int kEach = 25;
  auto record = [](ServeProcess& s, const std::string& rating) {
    int ok = 0;
    for (int i = 0; i < kEach; ++i) {
      Json answer =
          s.invoke("record_ai_feedback",
                   {{"request", {{"scope", "scan"}, {"targetType", "item"}, {"rating", rating}}}});
      ok += answer["ok"] == true;
    }
    return ok;
  };
  auto a = std::async(std::launch::async, record, std::ref(window_like), "useful");
  auto b = std::async(std::launch::async, record, std::ref(server), "too-aggressive");
  EXPECT_EQ(a.get() + b.get(), 2 * kEach);
  Json summary = server.invoke("get_ai_feedback_summary");
  ASSERT_EQ(summary["ok"], true) << summary;
  EXPECT_EQ(summary["value"]["sampleSize"], 2 * kEach);
  EXPECT_EQ(load_ai_feedback().size(), 2u * kEach);
}

}  // namespace
}  // namespace pt
