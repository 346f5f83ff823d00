/*
 * Drives the clean_items command from raw argument text to its effects: the answer, the progress
 * events, the log lines, the history file and the files on disk. A test that cleans something
 * first puts items into the shared scan results with store, then sends their ids through invoke.
 * The answer carries only a job id and the job may still be running at that point, so
 * wait_for_finals has to come before any look at events, history or files. job_events then picks
 * out what that one job reported.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "commands/clean/clean_job_fixture.hpp"
#include "commands/command_handlers.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/dispatcher.hpp"
#include "platform/linux/freedesktop_trash.hpp"
#include "scanner/scan_lookup.hpp"
#include "support/command_context.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so log lines, events and history entries are
// counted from zero.
struct CleanItemsCommand : ::testing::Test {
  test::CleanJobFixture f;

  // Runs clean_items through the dispatcher with the argument text.
  Result<Json> invoke(const std::string& args_text) {
    Dispatcher dispatcher(f.ctx);
    std::optional<Result<Json>> answer;
    // The callback writes to a local by reference, so it must run before this function returns. If
    // no answer came, the fallback below keeps callers from reading an empty optional.
    dispatcher.invoke("clean_items", args_text, [&](Result<Json> r) { answer = std::move(r); });
    EXPECT_TRUE(answer) << "clean_items answers in place";
    return answer ? *answer : fail("no answer");
  }
  // Waits until `jobs` jobs have ended: their last act is the "Clean job finished"
  // line, written after the final event and the history entry.
  void wait_for_finals(int jobs) {
    // Polls for at most about a minute (6000 waits of 10 ms). The exact comparison afterwards also
    // fails when more jobs ended than the test started.
    for (int i = 0; i < 6000 && f.log_lines_with("Clean job finished") < jobs; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(f.log_lines_with("Clean job finished"), jobs);
  }
  // All jobs of a test report to the same recorder, so events are filtered by job id; their
  // recorded order is kept.
  std::vector<Json> job_events(const std::string& job_id) {
    std::vector<Json> out;
    for (const auto& p : f.progress())
      if (p["jobId"] == job_id) out.push_back(p);
    return out;
  }
  // The category id is the same "cat" that f.item puts in front of its ids. Calls with different
  // scan ids leave several results stored side by side.
  void store(const std::string& scan_id, std::vector<CleanItem> items) {
    ScanResult result;
    result.scan_id = scan_id;
    Category category;
    category.id = "cat";
    category.items = std::move(items);
    result.categories.push_back(category);
    store_scan_result(*f.ctx.state->scan_results, result);
  }
};

TEST_F(CleanItemsCommand, RefusesUnreadableRequestsWithTheBridgeTexts) {
  const std::string prefix = "invalid args `request` for command `clean_items`: ";
  // The arguments are raw text because a Json object could not hold the repeated `mode` key. The
  // array form is read by position, so `[[],"trash"]` is one element short even though `dryRun`
  // may be left out of the object form.
  struct Case {
    const char* args;
    std::string error;
  } cases[] = {
      {R"({})", prefix + "command clean_items missing required key request"},
      {R"({"request":{"mode":"trash"}})", prefix + "missing field `itemIds`"},
      {R"({"request":{"itemIds":[]}})", prefix + "missing field `mode`"},
      {R"({"request":{"itemIds":[],"mode":"wipe"}})",
       prefix + "unknown variant `wipe`, expected `trash` or `delete`"},
      {R"({"request":{"itemIds":[],"mode":"trash","mode":"delete"}})",
       prefix + "duplicate field `mode`"},
      {R"({"request":[[],"trash"]})",
       prefix + "invalid length 2, expected struct CleanRequest with 3 elements"},
      {R"({"request":{"itemIds":[1],"mode":"trash"}})",
       prefix + "invalid type: integer `1`, expected a string"},
      {R"({"request":{"itemIds":[],"mode":"trash","dryRun":"yes"}})",
       prefix + "invalid type: string \"yes\", expected a boolean"},
  };
  for (const auto& c : cases) {
    auto r = invoke(c.args);
    ASSERT_FALSE(r) << c.args;
    EXPECT_EQ(r.error(), c.error) << c.args;
  }
  // A refused request must leave no trace of a job: neither an event nor a start line.
  EXPECT_TRUE(f.progress().empty());
  EXPECT_EQ(f.log_lines_with("Clean job started"), 0);
}

TEST_F(CleanItemsCommand, AcceptsEveryRequestForm) {
  // The mode may be a plain string or an object with a null value, a null `dryRun` is accepted,
  // and the unknown key `extra` is ignored. The last form gives the three fields by position.
  const char* forms[] = {
      R"({"request":{"itemIds":[],"mode":"trash"}})",
      R"({"request":{"itemIds":[],"mode":{"delete":null},"dryRun":null,"extra":1}})",
      R"({"request":[[],"delete",true]})",
  };
  // The fixed 4 is the UUID version and [89ab] its variant, so only lower-case random UUIDs match.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  for (const char* form : forms) {
    auto r = invoke(form);
    ASSERT_TRUE(r) << form << ": " << r.error();
    ASSERT_TRUE(r->is_object() && r->size() == 1) << r->dump();
    EXPECT_TRUE(std::regex_match((*r)["jobId"].get<std::string>(), uuid));
  }
  wait_for_finals(3);
}

TEST_F(CleanItemsCommand, AnEmptyJobSendsOnlyTheFinalEventAndStillWritesHistory) {
  // No stored result holds this id, so it is dropped without counting as a failure and the job
  // runs with no items.
  auto r = invoke(R"({"request":{"itemIds":["nothing:/x"],"mode":"trash"}})");
  ASSERT_TRUE(r);
  std::string job_id = (*r)["jobId"];
  wait_for_finals(1);
  auto events = job_events(job_id);
  ASSERT_EQ(events.size(), 1u);
  // Comparing the compact text rather than single fields also pins the key order and the explicit
  // nulls.
  EXPECT_EQ(to_compact(events[0]),
            R"({"jobId":")" + job_id +
                R"(","progress":1.0,"phase":"完成","currentPath":null,)"
                R"("cleanedBytes":0,"failedCount":0,"lastFailureReason":null})");
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  EXPECT_EQ(history->front().id, job_id);
  EXPECT_EQ(history->front().item_count, 0u);
  EXPECT_TRUE(history->front().items.empty() && history->front().failures.empty() &&
              history->front().rules.empty());
}

TEST_F(CleanItemsCommand, ResolvesEachIdOnceInTheOrderOfTheStoredResults) {
  f.home.write("c/x", "x");
  f.home.write("c/y", "yy");
  CleanItem x = f.item("~/c/x", 1);
  CleanItem y = f.item("~/c/y", 2);
  store("scan-a", {x});
  store("scan-b", {y, x});
  // The ids arrive as y, x, x and an unknown one, yet the job gets x then y: scan-a yields x,
  // scan-b adds y, and its second x is skipped. Two item events and the final one make three.
  Json request = {{"itemIds", {y.id, x.id, x.id, "cat:/unknown"}}, {"mode", "trash"}};
  auto r = invoke(to_compact(Json{{"request", request}}));
  ASSERT_TRUE(r);
  wait_for_finals(1);
  auto events = job_events((*r)["jobId"]);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0]["currentPath"], "~/c/x");
  EXPECT_EQ(events[1]["currentPath"], "~/c/y");
  // An item's event counts the items before it: with one of two behind it, y reports 0.5.
  EXPECT_EQ(events[1]["progress"], progress_value(0.5f));
  EXPECT_EQ(f.trash->moved(), (std::vector<std::string>{f.home.path("c/x"), f.home.path("c/y")}));
  EXPECT_EQ(f.log_lines_with(R"({"dryRun":false,"itemCount":2,"jobId":")" +
                             (*r)["jobId"].get<std::string>() +
                             R"(","mode":"Trash","protectedDuplicateCount":0})"),
            1);
}

TEST_F(CleanItemsCommand, ADryRunChecksAndCountsButMovesNothing) {
  f.home.write("c/ok.bin", "0123456789");
  f.home.write("c/two.bin", "22");
  // The link's target exists, so this item fails for being a link and not for being missing.
  fs::create_symlink(f.outside + "/dir", f.home.path("c/lnk"));
  store("s", {f.item("~/c/ok.bin", 10), f.item("~/c/lnk", 1), f.item("~/c/gone", 1),
              f.item("~/c/two.bin", 2)});
  Json ids = Json::array();
  for (const char* p : {"~/c/ok.bin", "~/c/lnk", "~/c/gone", "~/c/two.bin"})
    ids.push_back("cat:" + expand_tilde(p));
  auto r = invoke(
      to_compact(Json{{"request", {{"itemIds", ids}, {"mode", "delete"}, {"dryRun", true}}}}));
  ASSERT_TRUE(r);
  wait_for_finals(1);
  auto events = job_events((*r)["jobId"]);
  ASSERT_EQ(events.size(), 5u);
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(events[i]["phase"], "预估清理");
  EXPECT_EQ(events[4]["phase"], "完成");
  // Only the two items that pass are summed, 10 + 2 = 12; the link and the missing file are the
  // two failures.
  EXPECT_EQ(events[4]["cleanedBytes"], 12);
  EXPECT_EQ(events[4]["failedCount"], 2);
  // The missing file was the last to fail, and the success of two.bin after it does not clear the
  // reason.
  EXPECT_EQ(events[4]["lastFailureReason"], "路径已不存在");
  EXPECT_TRUE(fs::exists(f.home.path("c/ok.bin")));
  EXPECT_TRUE(fs::is_symlink(f.home.path("c/lnk")));
  EXPECT_TRUE(f.trash->moved().empty());
  // A dry run writes no history and no per-item failure lines, but its start and finish are still
  // logged.
  EXPECT_FALSE(fs::exists(*app_data_file(kCleanHistoryFile)));
  EXPECT_EQ(f.log_lines_with("Clean job started"), 1);
  EXPECT_EQ(f.log_lines_with("Clean job finished"), 1);
  EXPECT_EQ(f.log_lines_with("Clean item failed validation or deletion"), 0);
}

// Each empty job adds one history entry. If two jobs read and rewrote the file at the same time,
// one entry would be lost and the count would fall below 20.
TEST_F(CleanItemsCommand, ConcurrentJobsAllReachTheHistory) {
  std::vector<std::thread> threads;
  for (int i = 0; i < 20; ++i)
    threads.emplace_back([&] {
      auto r =
          test::call_command(f.ctx, cmd_clean_items, "clean_items",
                             Json{{"request", {{"itemIds", Json::array()}, {"mode", "trash"}}}});
      EXPECT_TRUE(r);
    });
  for (auto& t : threads) t.join();
  wait_for_finals(20);
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  EXPECT_EQ(history->size(), 20u);
}

// The real freedesktop Trash, end to end through the command.
TEST_F(CleanItemsCommand, MovesItemsIntoTheFreedesktopTrash) {
  // Replaces the fixture's recording Trash, and must happen before invoke so that the job picks it
  // up.
  f.ctx.trash = std::make_shared<FreedesktopTrash>();
  f.home.write("c/ok.bin", "0123456789");
  f.home.write("c/folder/inner.txt", "inner");
  store("s", {f.item("~/c/ok.bin", 10), f.item("~/c/folder", 5)});
  Json ids = {"cat:" + f.home.path("c/ok.bin"), "cat:" + f.home.path("c/folder")};
  auto r = invoke(to_compact(Json{{"request", {{"itemIds", ids}, {"mode", "trash"}}}}));
  ASSERT_TRUE(r);
  wait_for_finals(1);
  std::string trash = f.home.path(".local/share/Trash");
  EXPECT_TRUE(fs::exists(trash + "/files/ok.bin"));
  EXPECT_TRUE(fs::exists(trash + "/files/folder/inner.txt"));
  std::ifstream info(trash + "/info/ok.bin.trashinfo");
  std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
  // The info file has to name the original location, since that is what a restore relies on.
  EXPECT_NE(text.find("Path=" + f.home.path("c/ok.bin")), std::string::npos) << text;
  EXPECT_TRUE(fs::exists(trash + "/info/folder.trashinfo"));
  EXPECT_FALSE(fs::exists(f.home.path("c/ok.bin")));
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  EXPECT_EQ(history->front().succeeded_count, 2u);
  // The sizes given to the items add up to 10 + 5 = 15, which here equals the bytes really
  // written.
  EXPECT_EQ(history->front().freed_bytes, 15u);
}

}  // namespace
}  // namespace pt
