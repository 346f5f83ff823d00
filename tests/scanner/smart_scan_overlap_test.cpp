// The scan with its categories built beside the index walk and beside each other gives
// what the one-after-another order gives: the same result, the same "scan-progress"
// events in the same order, the same log lines, the same AI batches; a cancel during
// the walk ends the scan without a result.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "commands/scan/scan_job.hpp"
#include "scanner/smart_scan.hpp"
#include "scanner/stored_scan_results.hpp"
#include "support/bundle_fixture.hpp"
#include "support/command_context.hpp"
#include "support/recording_event_sink.hpp"
#include "support/temp_home.hpp"
#include "support/todays_log.hpp"
#include "support/unprivileged.hpp"

namespace pt {
namespace {

// Something for every category, and refused folders: six to the walk, two of them again
// to the system-cache and mail searches, and three more only to the mail search, of
// which the eight kept can hold two.
void make_scanned_home(const test::TempHome& home) {
  const std::string sys = home.root() + "/system";
  home.write("Library/Caches/com.zed/a.bin", std::string(3000, 'c'));
  home.write("Library/Caches/org.quill/b.bin", std::string(1000, 'c'));
  home.write("Library/Caches/org.quill.editor/big.bin", std::string(1 << 20, 'q'));
  home.write("Library/Caches/locked/x.bin", "x");
  test::make_bundle(sys + "/Applications", "Quill.app",
                    "<dict><key>CFBundleIdentifier</key><string>org.quill.editor</string>"
                    "<key>CFBundleName</key><string>Quill</string></dict>");
  home.write("Library/Application Support/Figma/cache.bin", std::string(2000, 'f'));
  home.sparse("Library/Application Support/Old Sketcher/data.bin", 30ull << 20);
  home.sparse("Library/Application Support/Quill/state.bin", 30ull << 20);
  home.sparse("Downloads/big.iso", 600ull << 20);
  home.age("Downloads/big.iso", 40.5);
  home.sparse("Downloads/.hidden/huge.iso", 700ull << 20);
  home.sparse("Documents/older.dmg", 300ull << 20);
  for (int i = 0; i < 3; ++i) home.write("Downloads/locked" + std::to_string(i) + "/f", "f");
  home.write("Documents/p/node_modules/x.js", std::string(3000, 'x'));
  home.write("Documents/q/.venv/lib.py", std::string(5000, 'v'));
  home.write(".cache/pip/wheel.bin", std::string(4000, 'w'));
  home.sparse("Library/Mail Downloads/x.pdf", 600 * 1024);
  home.sparse("Library/Mail Downloads/shut/z.pdf", 600 * 1024);
  // Hidden: refused to the mail search, which sees them, but not to the walk.
  for (int i = 1; i <= 3; ++i)
    home.sparse("Library/Mail Downloads/.locked" + std::to_string(i) + "/y.pdf", 600 * 1024);
  std::filesystem::create_directories(sys + "/private/var/folders/ab/cache");

  for (const char* dir :
       {"Library/Caches/locked", "Downloads/locked0", "Downloads/locked1", "Downloads/locked2",
        "Library/Mail Downloads/shut", "Library/Mail Downloads/.locked1",
        "Library/Mail Downloads/.locked2", "Library/Mail Downloads/.locked3"})
    ::chmod(home.path(dir).c_str(), 0);
  ::chmod((sys + "/private/var/folders").c_str(), 0);
  test::open_up_to_root(home.home());
  test::open_up_to_root(sys + "/private/var");
  test::restrict_app_data_folder(0755);
}

// One scan seen from outside: the result (the run's times aside), its events and its
// log lines with the scan id replaced, and the AI batches in the order they were queued.
struct Observed {
  std::string result;
  std::string events;
  std::string log;
  std::string batches;
};

std::string without_scan_id(std::string text, const std::string& scan_id) {
  for (auto at = text.find(scan_id); at != std::string::npos; at = text.find(scan_id, at))
    text.replace(at, scan_id.size(), "SCAN");
  return text;
}

void drop_run_keys(Json& value) {
  if (value.is_object()) {
    for (const char* key : {"scanId", "scannedAt", "durationMs", "accessedAt"}) value.erase(key);
    for (auto& [key, member] : value.items()) drop_run_keys(member);
  } else if (value.is_array()) {
    for (auto& member : value) drop_run_keys(member);
  }
}

// A log line without its time stamp and the run's duration.
std::string comparable_log_line(const std::string& line) {
  std::string out = line.substr(line.find(' ', line.find(' ') + 1) + 1);  // date and time
  auto at = out.find("\"durationMs\":");
  if (at != std::string::npos) out.erase(at, out.find_first_of(",}", at) - at);
  return out;
}

Observed scan_once(const test::TempHome& home, const ScanOptions& options,
                   const SmartScanSettings& settings, const std::string& scan_id) {
  AppContext ctx = test::make_command_context();
  auto events = std::make_shared<test::RecordingEvents>();
  ctx.events = events;
  ctx.roots = SystemRoots(home.root() + "/system");
  auto [sender, receiver] = make_ai_batch_channel(scan_id);
  ScanOutcome outcome = run_smart_scan_with(ctx, scan_id, options, std::move(sender),
                                            std::make_shared<std::atomic<bool>>(false), settings);
  Observed seen;
  if (const auto* result = std::get_if<ScanResult>(&outcome)) {
    Json json = Json::parse(serialize_scan_result(*result));
    drop_run_keys(json);
    seen.result = to_compact(json);
  }
  for (const auto& e : events->events())
    seen.events += e.name + " " + without_scan_id(e.payload_json, scan_id) + "\n";
  for (const auto& line : test::todays_log_lines_with(scan_id))
    seen.log += without_scan_id(comparable_log_line(line), scan_id) + "\n";
  while (auto batch = receiver.receive()) seen.batches += batch->id + " ";
  return seen;
}

struct OverlapCase {
  const char* name;
  ScanOptions options;
  std::uint64_t root_cap;
  unsigned walk_threads;
};

TEST(SmartScanOverlap, SameResultEventsLogLinesAndBatchesAsOneCategoryAfterAnother) {
  test::TempHome home;
  make_scanned_home(home);
  const OverlapCase cases[] = {
      {"defaults", ScanOptions{}, kIndexRootCap, 4},
      {"hidden, aggressive, roots cut at 6",
       ScanOptions{.include_hidden = true, .aggressive = true}, 6, 4},
      {"sequential walk", ScanOptions{}, kIndexRootCap, 0},
      {"no index: the leftovers size their folders",
       ScanOptions{.categories = std::vector<std::string>{"app-leftover", "mail", "app-cache"}},
       kIndexRootCap, 4},
      {"excluded folders",
       ScanOptions{.excluded_paths = std::vector<std::string>{"~/Documents/q", "~/Library/Caches"},
                   .excluded_apps = std::vector<std::string>{"Figma"}},
       kIndexRootCap, 4},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "overlap-" + std::to_string(++n);
    auto out = test::run_unprivileged([&] {
      SmartScanSettings in_turn{.overlap_categories = false,
                                .walk_threads = c.walk_threads,
                                .index_root_cap = c.root_cap};
      SmartScanSettings overlapped = in_turn;
      overlapped.overlap_categories = true;
      std::string text;
      for (const auto& seen : {scan_once(home, c.options, in_turn, id + "-a"),
                               scan_once(home, c.options, overlapped, id + "-b")})
        for (const auto* part : {&seen.result, &seen.events, &seen.log, &seen.batches})
          text += *part + '\x1f';
      return text;
    });
    ASSERT_TRUE(out.has_value()) << c.name;
    std::vector<std::string> parts;
    for (std::size_t at = 0, end; (end = out->find('\x1f', at)) != std::string::npos; at = end + 1)
      parts.push_back(out->substr(at, end - at));
    ASSERT_EQ(parts.size(), 8u) << c.name;
    for (std::size_t i = 0; i < 4; ++i)
      EXPECT_EQ(parts[i + 4], parts[i]) << c.name << " part " << i;
    ASSERT_FALSE(parts[0].empty()) << c.name << ": no result";
    if (n == 1) {
      // The home shows what it is meant to: every category with items, and the mail
      // search's own refusals filling the list the walk left two places in.
      EXPECT_EQ(parts[3], "system-cache app-cache large-files dev-data app-leftover mail ");
      Json diagnostics = Json::parse(parts[0])["permissionDiagnostics"];
      EXPECT_EQ(diagnostics["permissionDeniedCount"], 11) << diagnostics;
      ASSERT_EQ(diagnostics["skippedPaths"].size(), 8u) << diagnostics;
      EXPECT_TRUE(diagnostics["skippedPaths"][7].get<std::string>().starts_with(
          "~/Library/Mail Downloads/.locked"))
          << diagnostics;
    }
  }
}

// Cancels on the walk's first count-driven "filesystem" event.
class CancelDuringWalk : public test::RecordingEvents {
 public:
  explicit CancelDuringWalk(CancelFlag flag) : flag_(std::move(flag)) {}
  void deliver(const std::string& name, const std::string& payload_json) noexcept override {
    test::RecordingEvents::deliver(name, payload_json);
    if (payload_json.find("\"phase\":\"filesystem\",\"progress\":0.02,") == std::string::npos &&
        payload_json.find("\"phase\":\"filesystem\"") != std::string::npos)
      flag_->store(true);
  }

 private:
  CancelFlag flag_;
};

TEST(SmartScanOverlap, CancelDuringTheWalkEndsWithScanCancelledAndNoResult) {
  test::TempHome home;
  make_scanned_home(home);
  for (int i = 0; i < 1500; ++i) home.write("Documents/many/f" + std::to_string(i), "x");
  AppContext ctx = test::make_command_context();
  ctx.roots = SystemRoots(home.root() + "/system");
  ctx.pool = std::make_shared<BlockingPool>();
  CancelFlag flag = std::make_shared<std::atomic<bool>>(false);
  auto events = std::make_shared<CancelDuringWalk>(flag);
  ctx.events = events;
  ctx.state->scan_jobs->update([&](auto& jobs) { jobs["cancel-1"] = flag; });

  run_scan_job(ctx, ScanJob{.scan_id = "cancel-1", .prefs = default_prefs(), .cancel = flag});

  auto seen = events->events();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back().name, "scan-cancelled");
  Json last_walk_event;
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
    ASSERT_EQ(seen[i].name, "scan-progress");
    last_walk_event = Json::parse(seen[i].payload_json);
    EXPECT_EQ(last_walk_event["phase"], "filesystem") << seen[i].payload_json;
  }
  // The walk's own counts: no category was replayed.
  Json cancelled = Json::parse(seen.back().payload_json);
  EXPECT_EQ(cancelled["filesScanned"], last_walk_event["filesScanned"]);
  EXPECT_EQ(cancelled["bytesFound"], last_walk_event["bytesFound"]);
  EXPECT_FALSE(load_last_scan().has_value());
  EXPECT_FALSE(load_stored_scan_result("cancel-1").has_value());
}

}  // namespace
}  // namespace pt
