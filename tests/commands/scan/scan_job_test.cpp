// The scan job around the scanner: what it keeps, writes and announces for each way a
// scan can end, and that the cancel flag never outlives the scan.
#include "commands/scan/scan_job.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <thread>

#include "commands/command_handlers.hpp"
#include "scanner/scan_lookup.hpp"
#include "scanner/stored_scan_results.hpp"
#include "support/command_context.hpp"
#include "support/fake_ai_provider.hpp"
#include "support/recording_event_sink.hpp"
#include "support/scan_result_fixture.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// Built by each test itself, and anew in each round of a loop, so files, events and flags do not
// carry over from one ending to another.
struct JobFixture {
  test::TempHome home;
  AppContext ctx = test::make_command_context();
  std::shared_ptr<test::RecordingEvents> events = std::make_shared<test::RecordingEvents>();
  // One flag shared by the registered entry and the job.
  CancelFlag flag = std::make_shared<std::atomic<bool>>(false);

  // Registers the flag before any job runs, so the tests can observe run_scan_job removing it. The
  // recorder and the worker pool are set on the context here, ahead of its use by a job.
  JobFixture() {
    ctx.events = events;
    ctx.pool = std::make_shared<BlockingPool>();
    ctx.state->scan_jobs->update([&](auto& jobs) { jobs["job-1"] = flag; });
  }

  // The map is reached only inside the callback, so the answer is carried out through a local
  // variable.
  bool flag_registered() const {
    bool found = false;
    ctx.state->scan_jobs->read([&](const auto& jobs) { found = jobs.contains("job-1"); });
    return found;
  }

  // Leaves the provider unset, which means no AI analysis; tests that want one set job.provider
  // before running the job.
  ScanJob job(SmartScanFn scan) {
    return ScanJob{
        .scan_id = "job-1", .prefs = default_prefs(), .cancel = flag, .scan = std::move(scan)};
  }

  // Reads the log of the current local day and gives an empty text when it cannot be read, so a
  // missing log fails the search for a line instead of crashing the test.
  std::string log_text() const {
    auto date = format_local(std::chrono::system_clock::now(), "%Y-%m-%d");
    return read_file(app_data_file("logs/" + date + ".txt").value()).value_or("");
  }
};

TEST(ScanJob, FinishedScanIsKeptWrittenAndAnnounced) {
  JobFixture f;
  auto result = test::sample_scan_result("job-1");
  bool flag_seen_during_scan = false;
  // The parameter pack accepts whatever the job passes to a scan, for tests that use none of it.
  run_scan_job(f.ctx, f.job([&](auto&&...) -> ScanOutcome {
    flag_seen_during_scan = f.flag_registered();
    return result;
  }));
  // Together these two lines fix when the flag goes: it is still there while the scan runs, so the
  // scan can be cancelled, and gone once the job returns.
  EXPECT_TRUE(flag_seen_during_scan);
  EXPECT_FALSE(f.flag_registered());
  // The same result must come back from memory, from its own file and from the last-scan file.
  EXPECT_EQ(find_scan_result(*f.ctx.state->scan_results, std::string("job-1")), result);
  EXPECT_EQ(load_stored_scan_result("job-1"), result);
  EXPECT_EQ(load_last_scan(), result);
  ASSERT_EQ(f.events->events().size(), 1u);
  EXPECT_EQ(f.events->events()[0].name, "scan-finished");
  EXPECT_EQ(f.events->events()[0].payload_json, serialize_scan_result(result));
  EXPECT_NE(f.log_text().find(
                "Scan finished | {\"categoryCount\":2,\"durationMs\":1234,\"scanId\":\"job-1\","
                "\"totalCleanable\":1700}"),
            std::string::npos);
}

// The files and the event share one rendering: they must still be exactly the pretty
// and compact texts of the result when names hold spaces, line breaks, quotes,
// backslashes and bytes that are not UTF-8.
TEST(ScanJob, FilesAndEventCarryTheResultsOwnTexts) {
  JobFixture f;
  auto result = test::sample_scan_result("job-1");
  CleanItem& item = result.categories[0].items[0];
  // Two spaces, a line break with indentation, and brackets and colons inside a string. Turning
  // pretty text into compact text by dropping white space must leave these alone, because they are
  // content and not layout.
  item.name = "My \"Cache\"  folder\n  [1, 2]: {x}";
  // The name ends in one backslash, which JSON writes as two before the closing quote. Code that
  // looks only at the preceding character would take that quote as escaped and run on past the end
  // of the string.
  item.path = "~/Library/Caches/back\\slash \\\" end\\";
  // Covers bytes that need different treatment in JSON: a tab and a control character, which must
  // be escaped, a byte that is not UTF-8, and Chinese text.
  item.reason = std::string("tab\there, not UTF-8 \xff, ") + "\x01 and 中文 text";
  // Blanks at either end and an empty string have to survive as array elements.
  item.meta = CleanItemMeta{.sample_children = {" lead", "trail ", "", "a\tb"}};
  result.ai_summary = "line one\nline two";
  run_scan_job(f.ctx, f.job([&](auto&&...) -> ScanOutcome { return result; }));

  auto last = read_file(app_data_file("last-scan.json").value());
  auto own = read_file(app_data_file("scan-results/job-1.json").value());
  ASSERT_TRUE(last && own);
  // Expected texts come from the separate pretty and compact writers, so the shared rendering is
  // held to both.
  EXPECT_EQ(*last, write_scan_result_json(result));
  EXPECT_EQ(*own, *last);
  ASSERT_EQ(f.events->events().size(), 1u);
  EXPECT_EQ(f.events->events()[0].payload_json, serialize_scan_result(result));
}

// What the page may read as soon as it hears "scan-finished": the kept result, the
// three files and the log line are all there when the event is delivered.
class FinishWitness : public EventSink {
 public:
  explicit FinishWitness(std::function<void()> look) : look_(std::move(look)) {}
  // Runs the check inside the delivery call, so it sees the state at the moment of the
  // announcement and not after the job has finished. Being noexcept, an exception from the check
  // would end the process.
  void deliver(const std::string& name, const std::string&) noexcept override {
    if (name == "scan-finished") look_();
  }

 private:
  std::function<void()> look_;
};

TEST(ScanJob, EverythingAFinishedScanLeavesIsInPlaceWhenItIsAnnounced) {
  JobFixture f;
  auto result = test::sample_scan_result("job-1");
  // Guards against an announcement that never comes: the checks inside the callback would then not
  // run, and the test would otherwise pass.
  bool looked = false;
  // Takes the place of the fixture's recorder, so f.events receives nothing in this test.
  f.ctx.events = std::make_shared<FinishWitness>([&] {
    looked = true;
    EXPECT_EQ(find_scan_result(*f.ctx.state->scan_results, std::string("job-1")), result);
    EXPECT_EQ(load_last_scan(), result);
    EXPECT_EQ(load_stored_scan_result("job-1"), result);
    EXPECT_EQ(load_last_scan_summary(), summarize_scan_result(result));
    EXPECT_NE(f.log_text().find("Scan finished | "), std::string::npos);
  });
  run_scan_job(f.ctx, f.job([&](auto&&...) -> ScanOutcome { return result; }));
  EXPECT_TRUE(looked);
}

TEST(ScanJob, CancelledScanIsAnnouncedAndLeavesNothing) {
  JobFixture f;
  run_scan_job(f.ctx, f.job([](auto&&...) -> ScanOutcome {
    // The numbers are files scanned, bytes found and duration, all different so that a mix-up
    // would show in the event or the log line.
    return ScanCancelled{"job-1", 7, 900, 42};
  }));
  EXPECT_FALSE(f.flag_registered());
  // Asks without naming a scan, so a result kept under another id would be noticed as well.
  EXPECT_FALSE(find_scan_result(*f.ctx.state->scan_results, std::nullopt).has_value());
  ASSERT_EQ(f.events->events().size(), 1u);
  EXPECT_EQ(f.events->events()[0].name, "scan-cancelled");
  EXPECT_EQ(f.events->events()[0].payload_json,
            R"({"scanId":"job-1","filesScanned":7,"bytesFound":900,"durationMs":42})");
  EXPECT_NE(
      f.log_text().find("Scan cancelled | {\"bytesFound\":900,\"durationMs\":42,\"filesScanned\":7,"
                        "\"scanId\":\"job-1\"}"),
      std::string::npos);
}

TEST(ScanJob, FailingScanIsLoggedAnnouncedAsCancelledAndReleasesItsFlag) {
  JobFixture f;
  // The exception must stop inside run_scan_job. If it escaped, the flag would stay registered and
  // the page would wait for an ending that never arrives.
  run_scan_job(f.ctx,
               f.job([](auto&&...) -> ScanOutcome { throw std::runtime_error("disk vanished"); }));
  EXPECT_FALSE(f.flag_registered());
  EXPECT_FALSE(load_last_scan().has_value());
  EXPECT_FALSE(load_last_scan_summary().has_value());
  ASSERT_EQ(f.events->events().size(), 1u);
  EXPECT_EQ(f.events->events()[0].name, "scan-cancelled");
  auto payload = Json::parse(f.events->events()[0].payload_json);
  EXPECT_EQ(payload["scanId"], "job-1");
  // The scan threw before it could report any counts, so the event carries zero.
  EXPECT_EQ(payload["filesScanned"], 0);
  EXPECT_NE(f.log_text().find("Scan failed | {\"error\":\"disk vanished\",\"scanId\":\"job-1\"}"),
            std::string::npos);
}

TEST(ScanJob, TheScanGetsAnAiSenderOnlyWhenAProviderWasChosen) {
  JobFixture f;
  // Starts as true, the opposite of what is expected, so a scan that was never called would fail
  // the test.
  bool had_sender = true;
  run_scan_job(f.ctx, f.job([&](const AppContext&, const std::string&, const ScanOptions&,
                                std::optional<AiBatchSender> ai, const CancelFlag&,
                                ScanMemory&) -> ScanOutcome {
    had_sender = ai.has_value();
    return ScanCancelled{"job-1", 0, 0, 0};
  }));
  EXPECT_FALSE(had_sender);
  EXPECT_TRUE(f.events->payloads("ai-analysis-progress").empty());
}

// However the scan ends, dropping its sender closes the channel, so the worker reports
// and ends (here with "fallback": the provider's port is closed).
TEST(ScanJob, TheAiWorkerEndsHoweverTheScanEnds) {
  // The three ways out of a scan function: returning a result, returning a cancellation, and
  // throwing.
  enum class End { finished, cancelled, throws };
  for (End end : {End::finished, End::cancelled, End::throws}) {
    JobFixture f;
    bool had_sender = false;
    auto job =
        f.job([&](const AppContext&, const std::string&, const ScanOptions&,
                  std::optional<AiBatchSender> ai, const CancelFlag&, ScanMemory&) -> ScanOutcome {
          had_sender = ai.has_value();
          auto result = test::sample_scan_result("job-1");
          // Queued before the ending is chosen, so in each case the worker has one batch to deal
          // with. The sender is a by-value parameter, so it is destroyed on a return and on an
          // exception alike.
          if (ai) queue_ai_batch(*ai, result.categories[0]);
          if (end == End::throws) throw std::runtime_error("disk vanished");
          if (end == End::cancelled) return ScanCancelled{"job-1", 0, 0, 0};
          return result;
        });
    // No server listens on the port, so the request fails on the local machine without reaching a
    // real provider.
    job.provider = AiProviderConfig{
        "openai", "OpenAI", "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/v1",
        "sk-test-key-123456", "m"};
    run_scan_job(f.ctx, std::move(job));
    EXPECT_TRUE(had_sender);

    std::vector<Json> progress;
    // The worker may still be running when run_scan_job returns, so its last event is awaited, for
    // up to 1000 waits of 10 ms, about ten seconds.
    for (int i = 0; i < 1000; ++i) {
      progress = f.events->payloads("ai-analysis-progress");
      if (!progress.empty() && progress.back()["status"] == "fallback") break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The ending must not change what the worker reports: three events, the last with the one
    // batch that was queued.
    ASSERT_EQ(progress.size(), 3u) << static_cast<int>(end);
    EXPECT_EQ(progress[2]["status"], "fallback");
    EXPECT_EQ(progress[2]["totalBatches"], 1);
  }
}

// The native side says an analysis runs from before the scan can send to it until its
// worker has returned (after its last event); unknown scans never run.
TEST(ScanJob, TheAnalysisReadsAsRunningUntilTheWorkerHasReturned) {
  JobFixture f;
  // Asks through the command the page would use, so the test covers the answer and not just the
  // state behind it.
  auto running = [&](const std::string& scan_id) {
    auto answer = test::call_command(f.ctx, cmd_get_ai_analysis_status, "get_ai_analysis_status",
                                     Json{{"scanId", scan_id}});
    EXPECT_TRUE(answer) << answer.error();
    return answer && (*answer)["running"] == true;
  };
  EXPECT_FALSE(running("job-1"));
  bool during_scan = false;
  auto job =
      f.job([&](const AppContext&, const std::string&, const ScanOptions&,
                std::optional<AiBatchSender> ai, const CancelFlag&, ScanMemory&) -> ScanOutcome {
        // Asked before anything is queued. The analysis must already read as running here, or a
        // page asking early would conclude that none was coming.
        during_scan = running("job-1");
        auto result = test::sample_scan_result("job-1");
        if (ai) queue_ai_batch(*ai, result.categories[0]);
        return result;
      });
  job.provider = AiProviderConfig{"openai", "OpenAI",
                                  "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/v1",
                                  "sk-test-key-123456", "m"};
  run_scan_job(f.ctx, std::move(job));
  EXPECT_TRUE(during_scan);
  // A status that ignored the id could answer true here, since the worker for job-1 may still be
  // busy.
  EXPECT_FALSE(running("another-scan"));

  bool ended = false;
  // Waits on the status alone, not on the events, for about ten seconds at most.
  for (int i = 0; i < 1000 && !ended; ++i) {
    ended = !running("job-1");
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(ended);
  // Read without further waiting: once the status says the analysis has ended, its last event must
  // already have been delivered.
  auto progress = f.events->payloads("ai-analysis-progress");
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back()["status"], "fallback");
}

}  // namespace
}  // namespace pt
