// analyze_scan_with_ai and the background worker against the fake provider.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

#include "ai/analysis/ai_analysis_result.hpp"
#include "ai/analysis/local_ai_plan.hpp"
#include "commands/ai/scan_ai_worker.hpp"
#include "commands/command_handlers.hpp"
#include "scanner/scan_lookup.hpp"
#include "support/command_context.hpp"
#include "support/fake_ai_provider.hpp"
#include "support/memory_key_store.hpp"
#include "support/recording_event_sink.hpp"
#include "support/temp_home.hpp"
#include "support/todays_log.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

using test::call_command;

// A well-formed UUID; the saved analysis takes its file name from it, as scan-ai-<id>.json.
constexpr const char* kScanId = "4f1c2b7e-9a3d-4c8e-b1f2-0123456789ab";
constexpr std::uint64_t kMiB = 1048576ull;

// Each item is 10 MiB, so expected totals can be worked out by counting items. The id contains the
// real home path, or /h when there is none, which lets a test look for it in what was sent.
CleanItem item(const std::string& category, const std::string& name, Safety safety) {
  CleanItem i;
  i.id = category + ":" + home_dir().value_or("/h") + "/Library/" + name;
  i.name = name;
  i.path = "~/Library/" + name;
  i.size = 10 * kMiB;
  i.days_ago = 2;
  i.safety = safety;
  i.kind = category;
  i.removable = true;
  return i;
}

// The count is taken from c.items because the parameter has already been moved from. The label is
// the id with a Chinese prefix, and it shows up in the progress messages.
Category category(const std::string& id, std::vector<CleanItem> items) {
  Category c{.id = id, .label = "分类" + id};
  c.items = std::move(items);
  c.count = c.items.size();
  return c;
}

// Order matters among the members: make() reads keys and events while ctx is being initialised, so
// both must be declared before it.
class ScanAiAnalysis : public ::testing::Test {
 protected:
  test::TempHome home;
  std::shared_ptr<test::MemoryKeyStore> keys = std::make_shared<test::MemoryKeyStore>();
  std::shared_ptr<test::RecordingEvents> events = std::make_shared<test::RecordingEvents>();
  AppContext ctx = make();
  test::FakeAiProvider fake;

  // Swaps in the recording sink, so that events sent through the context can be read back by name.
  AppContext make() {
    auto c = test::make_command_context(keys);
    c.events = events;
    return c;
  }

  AiProviderConfig provider(const std::string& base) {
    return {"openai", "OpenAI", base, "sk-test-key-123456", "gpt-test"};
  }

  void use_provider(const std::string& base) {
    Prefs prefs = default_prefs();
    prefs.aiProviders.push_back(provider(base));
    prefs.selectedAiProviderId = "openai";
    auto saved =
        call_command(ctx, cmd_set_prefs, "set_prefs", Json{{"prefs", prefs_to_json(prefs)}});
    ASSERT_TRUE(saved) << saved.error();
  }

  // Stores one safe and one careful item in memory under kScanId. Tests that skip this call start
  // without any scan.
  void store_scan() {
    ScanResult scan;
    scan.scan_id = kScanId;
    scan.scanned_at = "2026-01-01T00:00:00+00:00";
    scan.categories = {category(
        "logs", {item("logs", "a.log", Safety::safe), item("logs", "b.log", Safety::careful)})};
    store_scan_result(*ctx.state->scan_results, scan);
  }

  // The request is passed on as it is, so a test can send an object or an array.
  Result<Json> analyze(Json request) {
    return call_command(ctx, cmd_analyze_scan_with_ai, "analyze_scan_with_ai",
                        Json{{"request", std::move(request)}});
  }

  void reply(const std::string& text) {
    fake.on("POST", "/v1/chat/completions", {.body = test::openai_reply(text)});
  }

  // Runs the worker over `categories` with the scan's end already dropped.
  void run_worker(std::vector<Category> categories, const std::string& base) {
    // All batches are queued and the sender is gone before the worker starts, so it meets a finite
    // list and can finish when that is used up. The provider is handed over directly and need not
    // be saved in the prefs.
    auto [sender, receiver] = make_ai_batch_channel(kScanId);
    for (const auto& c : categories) queue_ai_batch(sender, c);
    { auto gone = std::move(sender); }
    run_scan_ai_worker(ctx, kScanId, provider(base), default_prefs(), std::move(receiver));
  }
};

TEST_F(ScanAiAnalysis, WithoutAProviderTheLocalPlanAnswersAndNothingIsSent) {
  store_scan();
  // No scanId is given, so the command has to find the stored scan itself.
  auto answer = analyze(Json{{"message", "清理"}});
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ((*answer)["reasoning"][0], "优先选择可重建缓存和长期未使用项目。");
  EXPECT_TRUE(fake.requests().empty());
}

TEST_F(ScanAiAnalysis, AProviderAnswersTheParsedReplyWithoutIdsOrPaths) {
  store_scan();
  use_provider(fake.url("/v1"));
  // The reply refers to an item by a short key, not by its real id, which the provider never sees.
  reply(R"({"recommendedItemIds":["i1"],"reasoning":["因为"],"summary":"好"})");
  // The array form of the request: the message first, then a null scan id, which counts as not
  // given.
  auto answer = analyze(Json::array({"free 5 mb", nullptr}));
  ASSERT_TRUE(answer) << answer.error();
  // The reply names one item, yet both items of the scan come back: the provider's choice is not
  // the whole of the final list.
  EXPECT_EQ((*answer)["recommendedItemIds"].size(), 2u);
  EXPECT_EQ((*answer)["reasoning"], Json::array({"因为"}));
  auto sent = fake.only("/v1/chat/completions");
  EXPECT_NE(sent.body.find("只能从 candidateItems 里的 k 选择"), std::string::npos);
  EXPECT_EQ(sent.body.find(*home_dir()), std::string::npos);
  // Every id in this scan begins with logs:, so its absence shows that no id was sent.
  EXPECT_EQ(sent.body.find("logs:"), std::string::npos);
}

TEST_F(ScanAiAnalysis, EveryProviderFailureGivesTheLocalPlan) {
  store_scan();
  use_provider(fake.url("/v1"));
  // Built from the same message and categories as the requests below, so the answers can be
  // compared in full.
  auto plan = build_local_ai_plan("x", ctx.state->scan_results->get().at(kScanId)->categories,
                                  default_prefs());
  // Two ways to fail: an HTTP error, and a successful reply whose text is not the expected JSON.
  for (const test::FakeReply& bad : {test::FakeReply{.status = 500, .body = "{}"},
                                     test::FakeReply{.body = test::openai_reply("OK")}}) {
    fake.on("POST", "/v1/chat/completions", bad);
    auto answer = analyze(Json{{"message", "x"}});
    ASSERT_TRUE(answer) << answer.error();
    EXPECT_EQ(to_compact(*answer), to_compact(ai_analysis_result_to_json(plan)));
  }
}

TEST_F(ScanAiAnalysis, UnknownScansAreRefused) {
  // No scan is stored, so the three cases are an absent id, an id shaped like a path, and a
  // well-formed id that nobody stored. All get the same message.
  for (Json request : {Json{{"message", ""}}, Json{{"message", ""}, {"scanId", "../x"}},
                       Json{{"message", ""}, {"scanId", kScanId}}}) {
    auto answer = analyze(request);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error(), "请先运行智能扫描，再进行智能分析");
  }
}

TEST_F(ScanAiAnalysis, WorkerAnalysesEachBatchAndStoresBeforeFinished) {
  // The provider recommends nothing and gives the same warning for each batch, which the merged
  // result below has to cope with.
  reply(R"({"recommendedItemIds":[],"reasoning":["r"],"riskWarnings":["same"]})");
  run_worker({category("logs", {item("logs", "a.log", Safety::safe)}),
              category("caches", {item("caches", "c", Safety::safe)})},
             fake.url("/v1"));
  EXPECT_EQ(fake.count("/v1/chat/completions"), 2u);
  auto progress = events->payloads("ai-analysis-progress");
  // Two events for each of the two batches and one at the end: 2 * 2 + 1 = 5.
  ASSERT_EQ(progress.size(), 5u);
  // The number counts batches already done, so analyzing repeats the value of the event before it
  // and only batch-finished raises it.
  const std::vector<std::pair<std::string, int>> steps = {{"analyzing", 0},
                                                          {"batch-finished", 1},
                                                          {"analyzing", 1},
                                                          {"batch-finished", 2},
                                                          {"finished", 2}};
  for (std::size_t i = 0; i < steps.size(); ++i) {
    EXPECT_EQ(progress[i]["status"], steps[i].first);
    EXPECT_EQ(progress[i]["completedBatches"], steps[i].second);
  }
  EXPECT_EQ(progress[0]["message"], "正在分析「分类logs」");
  // The total stays null while batches may still arrive; it is given only with the last event.
  EXPECT_TRUE(progress[1]["totalBatches"].is_null());
  EXPECT_EQ(progress[4]["totalBatches"], 2);
  auto& merged = progress[4]["result"];
  // Both batches gave this warning, and merging keeps it once.
  EXPECT_EQ(merged["riskWarnings"], Json::array({"same"}));
  // Two items of 10 MiB make 20 MB, although the reply itself recommended none.
  EXPECT_EQ(merged["summary"], "AI 已按分类分批分析完成，推荐优先处理 2 个项目，预计释放 20 MB。");

  auto stored = call_command(ctx, cmd_get_ai_analysis_result, "get_ai_analysis_result",
                             Json{{"scanId", kScanId}});
  ASSERT_TRUE(stored);
  // The event, the command and the file on disk must all tell the same result, so whoever asks
  // later sees what was announced.
  EXPECT_EQ(to_compact(*stored), to_compact(merged));
  auto file = read_file(*scan_ai_file(kScanId));
  ASSERT_TRUE(file);
  auto read = read_ai_analysis_result(*file);
  ASSERT_TRUE(read);
  EXPECT_EQ(to_compact(ai_analysis_result_to_json(*read)), to_compact(merged));
}

TEST_F(ScanAiAnalysis, AnUnreachableProviderFallsBackAndStoresNothing) {
  // Nothing listens on this port, so the connection itself fails and there is no reply to read.
  std::string base = "http://127.0.0.1:" + std::to_string(test::closed_port()) + "/v1";
  run_worker({category("logs", {item("logs", "a.log", Safety::safe)})}, base);
  auto progress = events->payloads("ai-analysis-progress");
  // The single batch still reports its start and its end; only the closing event differs, being
  // fallback instead of finished.
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[2]["status"], "fallback");
  EXPECT_EQ(progress[2]["totalBatches"], 1);
  EXPECT_EQ(progress[2]["message"], "AI 没有返回可用建议，继续使用本地规则。");
  EXPECT_FALSE(path_exists(*scan_ai_file(kScanId)));
  EXPECT_TRUE(ctx.state->ai_analyses->get().empty());

  // The context holds its own pointer to the sink, so both have to be replaced to start with an
  // empty record.
  events = std::make_shared<test::RecordingEvents>();
  ctx.events = events;
  run_worker({}, base);
  auto none = events->payloads("ai-analysis-progress");
  // Without batches there is only the closing event, with a total of 0.
  ASSERT_EQ(none.size(), 1u);
  EXPECT_EQ(none[0]["totalBatches"], 0);
}

TEST_F(ScanAiAnalysis, ABatchThatThrowsIsLoggedWithoutTheKeyAndCostsOnlyItself) {
  auto [sender, receiver] = make_ai_batch_channel(kScanId);
  auto logs = category("logs", {item("logs", "a.log", Safety::safe)});
  // The batch that will throw goes first, so the good one shows that the loop carries on after a
  // failure.
  queue_ai_batch(sender, category("caches", {item("caches", "c", Safety::safe)}));
  queue_ai_batch(sender, logs);
  { auto gone = std::move(sender); }
  // The callback takes the place of the request to the provider, so nothing has to listen at this
  // address. The provider still matters for its key, which must be masked in the log.
  run_ai_batches(ctx, kScanId, provider("http://127.0.0.1:9/v1"), std::move(receiver),
                 [&](const Category& c) -> std::optional<AiAnalysisResult> {
                   // The message repeats the provider's key, as an error that echoes the request
                   // might.
                   if (c.id == "caches") throw std::runtime_error("echoed sk-test-key-123456");
                   return build_local_ai_plan("x", {logs}, default_prefs());
                 });

  auto lines = test::todays_log_lines_with("AI batch failed; keeping local category rules");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(R"("category":"caches")"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(R"("error":"echoed ***")"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("sk-test-key"), std::string::npos) << lines[0];
  auto progress = events->payloads("ai-analysis-progress");
  ASSERT_EQ(progress.size(), 5u);
  // The failed batch is reported as finished too, which keeps the count of completed batches in
  // step.
  EXPECT_EQ(progress[1]["status"], "batch-finished");
  // One batch gave a result, and that is enough to end with finished. The total of 2 below
  // includes the failed one.
  EXPECT_EQ(progress[4]["status"], "finished");
  EXPECT_EQ(progress[4]["totalBatches"], 2);
}

TEST_F(ScanAiAnalysis, AnAnalysisThatCannotBeSavedIsLoggedAndFallsBack) {
  reply(R"({"recommendedItemIds":["i0"],"reasoning":["r"]})");
  // A folder where the file should go: no write can replace it.
  std::filesystem::create_directories(*scan_ai_file(kScanId));
  // The provider answers properly here, so the fallback can only come from the failed save.
  run_worker({category("logs", {item("logs", "a.log", Safety::safe)})}, fake.url("/v1"));

  auto lines = test::todays_log_lines_with("AI analysis could not be saved");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("ERROR"), std::string::npos) << lines[0];
  // The value starts with the bare file name, so the log line does not give the folder in this
  // field.
  EXPECT_NE(lines[0].find(std::string(R"("file":"scan-ai-)") + kScanId + R"(.json")"),
            std::string::npos)
      << lines[0];
  auto progress = events->payloads("ai-analysis-progress");
  ASSERT_EQ(progress.size(), 3u);
  EXPECT_EQ(progress[2]["status"], "fallback");
  EXPECT_EQ(progress[2]["message"], "AI 建议保存失败，继续使用本地规则。");
  // The result is withheld from the event too, since a later read could not return it.
  EXPECT_TRUE(progress[2]["result"].is_null());
  EXPECT_EQ(progress[2]["totalBatches"], 1);
  // Kept nowhere: the page asking afterwards hears the same as the event told.
  EXPECT_TRUE(ctx.state->ai_analyses->get().empty());
  auto stored = call_command(ctx, cmd_get_ai_analysis_result, "get_ai_analysis_result",
                             Json{{"scanId", kScanId}});
  ASSERT_TRUE(stored);
  EXPECT_TRUE(stored->is_null());
}

}  // namespace
}  // namespace pt
