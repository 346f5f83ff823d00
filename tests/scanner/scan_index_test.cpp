#include "scanner/scan_index.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>

#include "support/recording_event_sink.hpp"
#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"

namespace pt {
namespace {

struct IndexRun {
  std::vector<std::string> roots;
  bool include_hidden = false;
  std::vector<std::string> excluded;
  unsigned threads = 0;
  std::atomic<bool> cancel{false};
  std::shared_ptr<test::RecordingEvents> sink = std::make_shared<test::RecordingEvents>();
  ScanCounters counters;
  ScanPermissionDiagnostics diagnostics;

  ScanIndex run() {
    ScanProgressContext progress{sink, "scan-1"};
    return build_scan_index(ScanIndexInput{roots, include_hidden, excluded, progress, &cancel,
                                           counters, diagnostics, threads});
  }
};

const ScanIndexEntry* find_entry(const ScanIndex& index, const std::string& path) {
  for (const auto& e : index.entries)
    if (e.path == path) return &e;
  return nullptr;
}

std::string dump(const ScanIndex& index, const ScanPermissionDiagnostics& d) {
  std::string out;
  for (const auto& e : index.entries)
    out += e.path + "|" + std::to_string(e.size) + "|" + std::to_string(e.days_ago) + "|" +
           (e.is_file ? "f" : "-") + (e.is_dir ? "d" : "-") + "\n";
  out += "truncated:";
  for (const auto& r : index.truncated_roots) out += r + ";";
  std::map<std::string, std::uint64_t> sizes(index.directory_sizes.begin(),
                                             index.directory_sizes.end());
  out += "\nsizes:";
  for (const auto& [k, v] : sizes) out += k + "=" + std::to_string(v) + ";";
  out += "\ndenied:" + std::to_string(d.permission_denied_count) + ":";
  for (const auto& p : d.skipped_paths) out += p + ";";
  return out;
}

class ScanIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h_.write("Documents/p/node_modules/a", std::string(1000, 'a'));
    h_.write("Documents/p/node_modules/node_modules/b", std::string(2000, 'b'));
    h_.write("Documents/p/src/main.c", std::string(10, 'c'));
    h_.write("Documents/.secret/x", std::string(50, 'x'));
    h_.write("Documents/p/.venv/bin/py", std::string(5, 'p'));
    h_.mkdir("Documents/empty/inner");
    h_.sparse("Documents/old.iso", 700ull << 20);
    h_.age("Documents/old.iso", 40.5);
    ::symlink(h_.path("Documents/old.iso").c_str(), h_.path("Documents/link.iso").c_str());
    ::symlink(h_.path("Documents").c_str(), h_.path("DocLink").c_str());
    h_.write(".cache/big", std::string(100, 'z'));
    h_.write("Documents/p/.\xff", "");  // not valid UTF-8: not taken for hidden
  }
  test::TempHome h_;
};

TEST_F(ScanIndexTest, DevFoldersHiddenEntriesLinksAndFolderSizes) {
  IndexRun r;
  r.roots = {h_.path("Documents")};
  ScanIndex index = r.run();

  const ScanIndexEntry* nm = find_entry(index, h_.path("Documents/p/node_modules"));
  ASSERT_NE(nm, nullptr);
  EXPECT_EQ(nm->size, 3000u);  // nested node_modules counted inside, not entered
  EXPECT_TRUE(nm->is_dir);
  EXPECT_EQ(find_entry(index, h_.path("Documents/p/node_modules/a")), nullptr);
  EXPECT_EQ(find_entry(index, h_.path("Documents/p/node_modules/node_modules")), nullptr);
  EXPECT_EQ(find_entry(index, h_.path("Documents/.secret")), nullptr);
  EXPECT_EQ(find_entry(index, h_.path("Documents/.secret/x")), nullptr);
  EXPECT_EQ(find_entry(index, h_.path("Documents/p/.venv")), nullptr);
  EXPECT_NE(find_entry(index, h_.path("Documents/p/.\xff")), nullptr);

  const ScanIndexEntry* link = find_entry(index, h_.path("Documents/link.iso"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->size, 0u);
  EXPECT_FALSE(link->is_file);
  EXPECT_FALSE(link->is_dir);

  const ScanIndexEntry* iso = find_entry(index, h_.path("Documents/old.iso"));
  ASSERT_NE(iso, nullptr);
  EXPECT_EQ(iso->size, 700ull << 20);
  EXPECT_EQ(iso->days_ago, 40u);
  EXPECT_TRUE(iso->is_file);

  const auto& sizes = index.directory_sizes;
  EXPECT_EQ(sizes.at(h_.path("Documents/p/node_modules")), 3000u);
  EXPECT_EQ(sizes.at(h_.path("Documents/p/src")), 10u);
  EXPECT_EQ(sizes.at(h_.path("Documents/p")), 3010u);
  EXPECT_EQ(sizes.at(h_.path("Documents")), 3010u + (700ull << 20));
  // Folders that received nothing have no key.
  EXPECT_EQ(sizes.count(h_.path("Documents/empty")), 0u);
  EXPECT_EQ(sizes.count(h_.path("Documents/empty/inner")), 0u);
  EXPECT_TRUE(index.truncated_roots.empty());

  IndexRun hidden;
  hidden.roots = {h_.path("Documents")};
  hidden.include_hidden = true;
  ScanIndex with_hidden = hidden.run();
  EXPECT_NE(find_entry(with_hidden, h_.path("Documents/.secret/x")), nullptr);
  const ScanIndexEntry* venv = find_entry(with_hidden, h_.path("Documents/p/.venv"));
  ASSERT_NE(venv, nullptr);
  EXPECT_EQ(venv->size, 5u);
}

TEST_F(ScanIndexTest, RootsHiddenExcludedLinkedAndNested) {
  IndexRun hidden_root;
  hidden_root.roots = {h_.path(".cache")};
  EXPECT_TRUE(hidden_root.run().entries.empty());

  IndexRun excluded_root;
  excluded_root.roots = {h_.path("Documents")};
  excluded_root.excluded = {h_.path("Documents")};
  EXPECT_TRUE(excluded_root.run().entries.empty());

  IndexRun excluded_inner;
  excluded_inner.roots = {h_.path("Documents")};
  excluded_inner.excluded = {h_.path("Documents/p")};
  ScanIndex index = excluded_inner.run();
  for (const auto& e : index.entries) EXPECT_EQ(e.path.find("/Documents/p"), std::string::npos);
  EXPECT_NE(find_entry(index, h_.path("Documents/old.iso")), nullptr);

  // A root that is a link is entered; its own entry is the link.
  IndexRun linked;
  linked.roots = {h_.path("DocLink")};
  ScanIndex via_link = linked.run();
  ASSERT_FALSE(via_link.entries.empty());
  EXPECT_EQ(via_link.entries[0].path, h_.path("DocLink"));
  EXPECT_FALSE(via_link.entries[0].is_dir);
  EXPECT_NE(find_entry(via_link, h_.path("DocLink/p/src/main.c")), nullptr);
  EXPECT_EQ(via_link.directory_sizes.at(h_.path("DocLink/p")), 3010u);

  // Nested roots are walked once each: the inner folders receive their files twice.
  IndexRun nested;
  nested.roots = {h_.path("Documents"), h_.path("Documents/p/")};
  ScanIndex twice = nested.run();
  EXPECT_EQ(twice.directory_sizes.at(h_.path("Documents/p/src")), 20u);
  EXPECT_EQ(twice.directory_sizes.at(h_.path("Documents/p")), 6020u);
  EXPECT_EQ(std::count_if(twice.entries.begin(), twice.entries.end(),
                          [&](const ScanIndexEntry& e) {
                            return e.path == h_.path("Documents/p/src/main.c");
                          }),
            2);
}

TEST_F(ScanIndexTest, ProgressEveryFiveHundredAndAFinalEvent) {
  for (int i = 0; i < 1200; ++i) h_.write("Many/f" + std::to_string(i));
  IndexRun r;
  r.roots = {h_.path("Many")};
  r.run();
  auto events = r.sink->payloads("scan-progress");
  ASSERT_EQ(events.size(), 3u);  // 1,201 counted entries: at 500, 1000, then the end
  EXPECT_EQ(events[0]["phase"], "filesystem");
  EXPECT_NEAR(events[0]["progress"].get<double>(), 0.02 + 0.08 * 500 / 120000.0, 1e-6);
  EXPECT_TRUE(events[0]["currentPath"].get<std::string>().starts_with("~/Many"));
  EXPECT_EQ(events[2]["progress"].get<double>(), 0.1);
  EXPECT_TRUE(events[2]["currentPath"].is_null());

  IndexRun cancelled;
  cancelled.roots = {h_.path("Many")};
  cancelled.cancel = true;
  EXPECT_TRUE(cancelled.run().entries.empty());
  auto after_cancel = cancelled.sink->payloads("scan-progress");
  ASSERT_EQ(after_cancel.size(), 1u);
  EXPECT_EQ(after_cancel[0]["progress"].get<double>(), 0.1);
}

void make_files(const std::string& dir, int count) {
  ::mkdir(dir.c_str(), 0755);
  for (int i = 0; i < count; ++i) {
    int fd = ::open((dir + "/f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ::close(fd);
  }
}

// The cap and the parallel walk on one generated tree of 120,000 entries.
TEST(ScanIndexCap, CapAtExactlyOneHundredTwentyThousandAndParallelMatchesSequential) {
  test::TempHome h;
  std::string root = h.mkdir("Big");
  // root + 119 folders of 1,000 files + one folder of 879 files = 120,000 entries.
  for (int d = 0; d < 119; ++d) make_files(root + "/d" + std::to_string(d), 1000);
  make_files(root + "/last", 879);
  h.write("Big/d5/node_modules/pkg/index.js", std::string(300, 'j'));
  h.write("Big/d6/.git/HEAD", "ref");
  // node_modules is one counted entry (not entered) and takes the place of one file;
  // the hidden .git is not counted.
  ::unlink((root + "/last/f0").c_str());
  std::string other = h.mkdir("Other");
  h.write("Other/x", "1");

  IndexRun exact;
  exact.roots = {root, other};
  ScanIndex at_cap = exact.run();
  EXPECT_TRUE(at_cap.truncated_roots.empty());
  EXPECT_EQ(at_cap.entries.size(), 120000u + 2u);

  h.write("Big/last/one-more");
  IndexRun over;
  over.roots = {root, other};
  ScanIndex cut = over.run();
  ASSERT_EQ(cut.truncated_roots, std::vector<std::string>{root});
  EXPECT_EQ(cut.entries.size(), 120000u + 2u);  // the cap, then the next root

  for (unsigned threads : {1u, 8u, 16u}) {
    IndexRun parallel;
    parallel.roots = {root, other};
    parallel.threads = threads;
    ScanIndex p = parallel.run();
    EXPECT_EQ(dump(p, parallel.diagnostics), dump(cut, over.diagnostics)) << threads;
    EXPECT_EQ(parallel.sink->events(), over.sink->events()) << threads;
  }
}

TEST(ScanIndexPermissions, RefusedFoldersAreCountedAndShown) {
  test::TempHome h;
  h.write("Documents/locked/secret", "s");
  for (int i = 0; i < 8; ++i) h.write("Many/locked" + std::to_string(i) + "/s", "s");
  h.write("Many/open/f", "f");
  ::chmod(h.path("Documents/locked").c_str(), 0);
  for (int i = 0; i < 8; ++i) ::chmod(h.path("Many/locked" + std::to_string(i)).c_str(), 0);
  test::open_up_to_root(h.home());
  ::chmod(h.home().c_str(), 0755);
  for (const char* d : {"Documents", "Many"}) ::chmod(h.path(d).c_str(), 0755);

  for (unsigned threads : {0u, 4u}) {
    auto out = test::run_unprivileged([&] {
      IndexRun one;
      one.roots = {h.path("Documents")};
      one.threads = threads;
      one.run();
      IndexRun nine;
      nine.roots = {h.path("Documents"), h.path("Many")};
      nine.threads = threads;
      ScanIndex index = nine.run();
      // A root that can be read but not listed: its own entry, then the refusal.
      IndexRun locked_root;
      locked_root.roots = {h.path("Documents/locked")};
      locked_root.threads = threads;
      ScanIndex lr = locked_root.run();
      std::string text = std::to_string(one.diagnostics.permission_denied_count) + "|";
      for (const auto& p : one.diagnostics.skipped_paths) text += p + ";";
      text += "|" + std::to_string(nine.diagnostics.permission_denied_count) + "|" +
              std::to_string(nine.diagnostics.skipped_paths.size()) + "|" +
              std::to_string(lr.entries.size()) + "|" +
              std::to_string(locked_root.diagnostics.permission_denied_count);
      return text;
    });
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, "1|~/Documents/locked;|9|8|1|1") << threads;
  }
}

}  // namespace
}  // namespace pt
