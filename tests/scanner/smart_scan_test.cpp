// The scan driver on small fixture homes: phases and fixed progress values, category
// selection, roots, final order, cancellation and the hand-off to the AI worker.
#include "scanner/smart_scan.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/command_context.hpp"
#include "support/recording_event_sink.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"
#include "util/files.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// One recorded event with its payload parsed, so that tests can compare single fields instead of
// JSON text.
struct Event {
  std::string name;
  Json payload;
};

// Members are built in this order and destroyed in reverse, so the temporary home is there before
// the context is made and goes away after it.
struct DriverFixture {
  test::TempHome home;
  AppContext ctx = test::make_command_context();
  // Shared with ctx.events: the scan writes into the recorder through the context and the test
  // reads it back through this pointer.
  std::shared_ptr<test::RecordingEvents> recorder = std::make_shared<test::RecordingEvents>();
  CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);

  // System paths are moved under the temporary home too, so a scan sees only what a test puts
  // there. The private/var/folders root stays absent until a test creates it.
  DriverFixture() {
    ctx.events = recorder;
    ctx.roots = SystemRoots(home.root() + "/system");  // no /private/var/folders
    home.mkdir("Library/Mail");
    home.mkdir("Library/Safari");
    home.mkdir("Library/Containers");
  }

  // Each call starts with a new ScanMemory, so a second scan in the same test carries nothing over
  // from the first.
  ScanOutcome scan(ScanOptions options, std::optional<AiBatchSender> ai = std::nullopt) {
    ScanMemory memory;
    return run_smart_scan(ctx, "scan-1", options, std::move(ai), cancel, memory);
  }

  // The expectation alone would let the test run on; for a cancelled scan std::get then throws,
  // which ends the test before it reads a result that is not there.
  ScanResult finished(ScanOptions options) {
    auto outcome = scan(std::move(options));
    EXPECT_TRUE(std::holds_alternative<ScanResult>(outcome));
    return std::get<ScanResult>(outcome);
  }

  std::vector<Event> events() const {
    std::vector<Event> out;
    for (const auto& [name, payload] : recorder->events())
      out.push_back({name, Json::parse(payload)});
    return out;
  }

  // Gives one entry per event, so a phase that reports several times is repeated here.
  std::vector<std::string> phases() const {
    std::vector<std::string> out;
    for (const auto& e : events()) out.push_back(e.payload["phase"]);
    return out;
  }

  // Reads the log for today's local date. A missing file gives an empty text, so a check that a
  // line is absent also holds when nothing was logged.
  std::string log_text() const {
    auto date = format_local(std::chrono::system_clock::now(), "%Y-%m-%d");
    return read_file(app_data_file("logs/" + date + ".txt").value()).value_or("");
  }
};

// Moves on by one character after each hit, so overlapping matches count too: "aa" occurs twice in
// "aaa".
std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

TEST(SmartScan, MailOnlyGoesFromTheFirstEventStraightToMailThenDone) {
  DriverFixture f;
  f.home.sparse("Library/Mail Downloads/x.pdf", 600 * 1024);
  f.home.age("Library/Mail Downloads/x.pdf", 40.5);
  auto result = f.finished(ScanOptions{.categories = std::vector<std::string>{"mail"}});

  // At least three events are needed so that the first, one mail event and the last are different
  // ones; otherwise the loop below could pass without checking anything.
  const auto events = f.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(
      to_compact(events.front().payload),
      R"({"scanId":"scan-1","phase":"filesystem","progress":0.02,"filesScanned":0,"bytesFound":0,"currentPath":null})");
  // Writing i + 1 < size() avoids subtracting from an unsigned size, and leaves out the last
  // event, which belongs to the done phase.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].payload["phase"], "mail");
    // The slack takes in rounding just under the start of the mail phase: 0.8399995 passes, 0.83
    // does not.
    EXPECT_GE(events[i].payload["progress"].get<double>(), 0.84 - 1e-6);
  }
  EXPECT_EQ(events.back().payload["phase"], "done");
  // Compared as text, because the decimal point is part of what is checked: a payload written as 1
  // would fail.
  EXPECT_EQ(to_compact(events.back().payload["progress"]), "1.0");
  EXPECT_EQ(events.back().payload["bytesFound"], result.total_cleanable);
  ASSERT_EQ(result.categories.size(), 1u);
  EXPECT_EQ(result.categories[0].id, "mail");
  EXPECT_EQ(result.categories[0].items[0].rule_id, "apple-mail-downloads");  // rules applied
  // The full-scan test looks for this same text and expects to find it, so its absence here means
  // that no index was prepared, not that the wording changed.
  EXPECT_EQ(f.log_text().find("Shared filesystem scan index prepared"), std::string::npos);
  EXPECT_EQ(occurrences(f.log_text(), "Smart scan category summary prepared"), 1u);
}

// "Mail" differs from the real id only in case, and ids are matched exactly. A list without a
// known id selects nothing, unlike an absent list, which selects the full scan.
TEST(SmartScan, UnknownCategoryIdsBuildNothing) {
  DriverFixture f;
  // Gives the scan something it could report, so the empty result comes from the selection and not
  // from an empty home.
  f.home.write("Library/Caches/com.foo/a.bin", std::string(1000, 'x'));
  auto result = f.finished(ScanOptions{.categories = std::vector<std::string>{"Mail"}});
  EXPECT_TRUE(result.categories.empty());
  EXPECT_EQ(result.total_cleanable, 0u);
  EXPECT_EQ(f.phases(), (std::vector<std::string>{"filesystem", "done"}));
  EXPECT_EQ(f.events().back().payload["bytesFound"], 0);
  EXPECT_EQ(result.ai_summary, kScanResultSummary);
  EXPECT_EQ(result.permission_diagnostics.full_disk_access, FullDiskAccessState::granted);
}

TEST(SmartScan, FullScanReportsEveryPhaseInOrderWithIndexBoundaries) {
  DriverFixture f;
  f.home.write("Library/Caches/com.foo/a.bin", std::string(1000, 'x'));
  // 600 << 20 is 629,145,600 bytes, far above the 1000 and 3000 bytes of the other two files,
  // which puts large-files first in the result.
  f.home.sparse("Downloads/big.iso", 600ull << 20);
  f.home.age("Downloads/big.iso", 40.5);
  f.home.write("Documents/p/node_modules/x.js", std::string(3000, 'x'));
  auto result = f.finished(ScanOptions{});

  std::vector<std::string> order;
  // Drops only neighbouring repeats. A phase that came back after another one would be added again
  // and break the comparison below.
  for (const auto& p : f.phases())
    if (order.empty() || order.back() != p) order.push_back(p);
  EXPECT_EQ(order, (std::vector<std::string>{"filesystem", "system-cache", "large-files",
                                             "dev-data", "done"}));
  // The index ends at 0.1, after which system-cache starts again from 0.03.
  bool saw_index_end = false;
  for (const auto& e : f.events()) {
    if (e.payload["phase"] == "filesystem" && to_compact(e.payload["progress"]) == "0.1")
      saw_index_end = true;
  }
  EXPECT_TRUE(saw_index_end);
  EXPECT_NE(f.log_text().find("Shared filesystem scan index prepared"), std::string::npos);
  // Largest category first.
  ASSERT_EQ(result.categories.size(), 3u);
  EXPECT_EQ(result.categories[0].id, "large-files");
  // The total is made of the selected sizes, not the full sizes, so items found but not selected
  // do not count towards it.
  std::uint64_t selected = 0;
  for (const auto& c : result.categories) selected += c.selected_size;
  EXPECT_EQ(result.total_cleanable, selected);
}

TEST(SmartScan, EqualSizedCategoriesKeepTheirBuildingOrder) {
  DriverFixture f;
  f.home.write("Library/Caches/com.foo/a.bin", std::string(1000, 'x'));
  f.home.write("Library/Application Support/Figma/b.bin", std::string(1000, 'y'));
  // Asked for in the opposite order to the one expected below, which shows that a tie follows the
  // building order and not the order of the request.
  auto both = ScanOptions{.categories = std::vector<std::string>{"app-cache", "system-cache"}};
  auto result = f.finished(both);
  ASSERT_EQ(result.categories.size(), 2u);
  EXPECT_EQ(result.categories[0].id, "system-cache");
  EXPECT_EQ(result.categories[1].id, "app-cache");

  // One more small file makes app-cache the larger of the two, so size now decides and the order
  // flips.
  f.home.write("Library/Application Support/Figma/c.bin", "z");
  result = f.finished(both);
  EXPECT_EQ(result.categories[0].id, "app-cache");
}

TEST(SmartScan, RootsThatDoNotExistFallBackToTheDefaults) {
  DriverFixture f;
  f.home.mkdir("Downloads");
  f.home.mkdir("Library/Caches");
  // The blank entry and the missing folder are both dropped. With nothing left the defaults are
  // used, and here they come down to the two folders just made.
  auto roots = resolve_scan_roots(std::vector<std::string>{"   ", "~/nope"}, f.ctx.roots);
  EXPECT_EQ(display_path_list(roots),
            (std::vector<std::string>{"~/Downloads", "~/Library/Caches"}));
  // Repeated roots are kept as given; the resolver does not merge them.
  roots = resolve_scan_roots(std::vector<std::string>{"~/Downloads", "~/Downloads"}, f.ctx.roots);
  EXPECT_EQ(display_path_list(roots), (std::vector<std::string>{"~/Downloads", "~/Downloads"}));
  // Once it exists, the system folder joins the defaults, in last place. Passing nullopt asks for
  // the defaults directly.
  std::filesystem::create_directories(f.home.root() + "/system/private/var/folders");
  roots = resolve_scan_roots(std::nullopt, f.ctx.roots);
  EXPECT_EQ(roots.back(), f.home.root() + "/system/private/var/folders");

  f.finished(ScanOptions{.roots = std::vector<std::string>{"~/Downloads"},
                         .categories = std::vector<std::string>{"mail"}});
  EXPECT_NE(f.log_text().find("\"roots\":[\"~/Downloads\"]"), std::string::npos) << f.log_text();
}

TEST(SmartScan, CancelledBeforeTheWalkReportsZeroCounters) {
  DriverFixture f;
  f.home.write("Library/Caches/com.foo/a.bin", "x");
  // The flag is set before the scan starts, so the driver still sends its first event but neither
  // counts a file nor reports done.
  f.cancel->store(true);
  auto outcome = f.scan(ScanOptions{});
  ASSERT_TRUE(std::holds_alternative<ScanCancelled>(outcome));
  const auto& cancelled = std::get<ScanCancelled>(outcome);
  EXPECT_EQ(cancelled.scan_id, "scan-1");
  EXPECT_EQ(cancelled.files_scanned, 0u);
  EXPECT_EQ(cancelled.bytes_found, 0u);
  EXPECT_EQ(f.phases(), (std::vector<std::string>{"filesystem"}));
}

TEST(SmartScan, NonEmptyCategoriesGoToTheAiWorkerBeforeRulesAnnotateThem) {
  DriverFixture f;
  f.home.write("Library/Caches/com.foo/a.bin", std::string(1000, 'x'));
  auto [sender, receiver] = make_ai_batch_channel("scan-1");
  auto result = std::get<ScanResult>(
      f.scan(ScanOptions{.categories = std::vector<std::string>{"system-cache", "mail"}},
             std::move(sender)));
  // The scan has returned, so the channel is closed: receive() ends.
  std::vector<Category> batches;
  while (auto c = receiver.receive()) batches.push_back(std::move(*c));
  ASSERT_EQ(batches.size(), 1u);  // the empty mail category is not sent
  EXPECT_EQ(batches[0].id, "system-cache");
  // The same item has no rule id in the batch but has one in the result, so the batch must be
  // handed over before the rules are applied.
  EXPECT_FALSE(batches[0].items[0].rule_id.has_value());
  EXPECT_EQ(result.categories[0].items[0].rule_id, "user-library-caches");
}

}  // namespace
}  // namespace pt
