/*
 * Builds small and large folder trees in a temporary home, indexes them with build_scan_index and
 * checks the entries, folder sizes, cut roots, refusals and progress events. Each walk gets its
 * own IndexRun: a test fills in the inputs, calls run(), then reads the returned index together
 * with the sink and diagnostics left in the object. Fixed expectations pin down the sequential
 * walk, which is the one with zero threads. The parallel tests then take a sequential walk of the
 * same tree as their reference and compare the two as text made by dump().
 */
#include "scanner/scan_index.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <memory>
#include <random>
#include <thread>

#include "support/recording_event_sink.hpp"
#include "support/temp_home.hpp"
#include "support/thread_limit.hpp"
#include "support/unprivileged.hpp"

namespace pt {
namespace {

// Inputs and outputs of one walk. The sink, counters and diagnostics belong to the object and are
// not reset by run(), so a second walk needs a fresh IndexRun, or its events and refusals would be
// mixed with those of the first.
struct IndexRun {
  std::vector<std::string> roots;
  bool include_hidden = false;
  std::vector<std::string> excluded;
  // Zero means no workers: the walk is sequential and serves as the reference for the parallel
  // ones.
  unsigned threads = 0;
  std::uint64_t root_cap = kIndexRootCap;
  std::size_t lookahead = 200000;
  DiskWaitSignal disk_wait;
  IndexWalkStats* stats = nullptr;
  // Replaceable, so that a test can make the starting of threads fail.
  ThreadStart start_thread = pt::start_thread;
  std::atomic<bool> cancel{false};
  std::shared_ptr<test::RecordingEvents> sink = std::make_shared<test::RecordingEvents>();
  ScanCounters counters;
  ScanPermissionDiagnostics diagnostics;

  ScanIndex run() {
    ScanProgressContext progress{sink, "scan-1"};
    return build_scan_index(ScanIndexInput{roots, include_hidden, excluded, progress, &cancel,
                                           counters, diagnostics, threads, root_cap, lookahead,
                                           disk_wait, stats, start_thread});
  }
};

// Gives the first entry with this exact path, though nested roots can list a path twice. The
// pointer goes into index.entries, so the index must be kept in a variable for as long as the
// pointer is used.
const ScanIndexEntry* find_entry(const ScanIndex& index, const std::string& path) {
  for (const auto& e : index.entries)
    if (e.path == path) return &e;
  return nullptr;
}

// Turns an index and its refusals into one text, so that a single comparison covers everything.
// Entries are written in index order, which makes their order part of the comparison. The
// diagnostics come by reference: in dump(r.run(), r.diagnostics) they are read after run() has
// filled them, whichever argument is evaluated first.
std::string dump(const ScanIndex& index, const ScanPermissionDiagnostics& d) {
  std::string out;
  for (const auto& e : index.entries)
    out += e.path + "|" + std::to_string(e.size) + "|" + std::to_string(e.days_ago) + "|" +
           (e.is_file ? "f" : "-") + (e.is_dir ? "d" : "-") + "\n";
  out += "truncated:";
  for (const auto& r : index.truncated_roots) out += r + ";";
  // Copied into a sorted map so that the text does not depend on the order in which
  // directory_sizes hands out its keys.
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
    // The sizes are chosen to show where each byte ends up: 1000 + 2000 in the outer node_modules,
    // 10 in src, so 3010 in p. The hidden 50 and 5 bytes would show up in these sums if they were
    // counted by mistake.
    h_.write("Documents/p/node_modules/a", std::string(1000, 'a'));
    h_.write("Documents/p/node_modules/node_modules/b", std::string(2000, 'b'));
    h_.write("Documents/p/src/main.c", std::string(10, 'c'));
    h_.write("Documents/.secret/x", std::string(50, 'x'));
    h_.write("Documents/p/.venv/bin/py", std::string(5, 'p'));
    h_.mkdir("Documents/empty/inner");
    h_.sparse("Documents/old.iso", 700ull << 20);
    // Half a day past 40, so the count of whole days is 40 with hours to spare on either side.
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
  // The developer folder stands as a single entry; what lies inside it adds to its size but is not
  // listed.
  EXPECT_EQ(find_entry(index, h_.path("Documents/p/node_modules/a")), nullptr);
  EXPECT_EQ(find_entry(index, h_.path("Documents/p/node_modules/node_modules")), nullptr);
  EXPECT_EQ(find_entry(index, h_.path("Documents/.secret")), nullptr);
  EXPECT_EQ(find_entry(index, h_.path("Documents/.secret/x")), nullptr);
  EXPECT_EQ(find_entry(index, h_.path("Documents/p/.venv")), nullptr);
  EXPECT_NE(find_entry(index, h_.path("Documents/p/.\xff")), nullptr);

  const ScanIndexEntry* link = find_entry(index, h_.path("Documents/link.iso"));
  ASSERT_NE(link, nullptr);
  // The entry describes the link and not its target, which would have brought in 700 MiB and the
  // file flag.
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
  // The 3010 bytes of p plus the 700 MiB file. The 50 bytes of .secret, the 5 of .venv and the
  // link's target are not in the sum.
  EXPECT_EQ(sizes.at(h_.path("Documents")), 3010u + (700ull << 20));
  // Folders that received nothing have no key.
  EXPECT_EQ(sizes.count(h_.path("Documents/empty")), 0u);
  EXPECT_EQ(sizes.count(h_.path("Documents/empty/inner")), 0u);
  EXPECT_TRUE(index.truncated_roots.empty());

  IndexRun hidden;
  hidden.roots = {h_.path("Documents")};
  // The same tree with hidden entries let in: .secret is now entered, and .venv appears with the 5
  // bytes of its bin/py.
  hidden.include_hidden = true;
  ScanIndex with_hidden = hidden.run();
  EXPECT_NE(find_entry(with_hidden, h_.path("Documents/.secret/x")), nullptr);
  const ScanIndexEntry* venv = find_entry(with_hidden, h_.path("Documents/p/.venv"));
  ASSERT_NE(venv, nullptr);
  EXPECT_EQ(venv->size, 5u);
}

TEST_F(ScanIndexTest, RootsHiddenExcludedLinkedAndNested) {
  IndexRun hidden_root;
  // The hidden rule applies to a root's own name too, so asking for .cache without include_hidden
  // gives nothing at all.
  hidden_root.roots = {h_.path(".cache")};
  EXPECT_TRUE(hidden_root.run().entries.empty());

  IndexRun excluded_root;
  excluded_root.roots = {h_.path("Documents")};
  // Exclusion wins when the same path is both a root and excluded.
  excluded_root.excluded = {h_.path("Documents")};
  EXPECT_TRUE(excluded_root.run().entries.empty());

  IndexRun excluded_inner;
  excluded_inner.roots = {h_.path("Documents")};
  excluded_inner.excluded = {h_.path("Documents/p")};
  ScanIndex index = excluded_inner.run();
  // A plain substring test is enough here, because p is the one name in Documents that starts with
  // that letter.
  for (const auto& e : index.entries) EXPECT_EQ(e.path.find("/Documents/p"), std::string::npos);
  EXPECT_NE(find_entry(index, h_.path("Documents/old.iso")), nullptr);

  // A root that is a link is entered; its own entry is the link.
  IndexRun linked;
  linked.roots = {h_.path("DocLink")};
  ScanIndex via_link = linked.run();
  ASSERT_FALSE(via_link.entries.empty());
  EXPECT_EQ(via_link.entries[0].path, h_.path("DocLink"));
  EXPECT_FALSE(via_link.entries[0].is_dir);
  // Paths below a linked root keep the spelling of the link; they are not rewritten to the folder
  // it points to.
  EXPECT_NE(find_entry(via_link, h_.path("DocLink/p/src/main.c")), nullptr);
  EXPECT_EQ(via_link.directory_sizes.at(h_.path("DocLink/p")), 3010u);

  // Nested roots are walked once each: the inner folders receive their files twice.
  IndexRun nested;
  // The second root ends in a slash, yet its sizes go to the key without one: Documents/p gets
  // 3010 from each walk, 6020 in all, and src gets 10 twice.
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
  // At 500 entries this is 0.02 + 0.000333 = 0.020333. The next event, at 1000, would be 0.020667,
  // so the tolerance of 1e-6 is fine enough to tell the steps apart.
  EXPECT_NEAR(events[0]["progress"].get<double>(), 0.02 + 0.08 * 500 / 120000.0, 1e-6);
  EXPECT_TRUE(events[0]["currentPath"].get<std::string>().starts_with("~/Many"));
  // The last event closes the phase at exactly 0.1, however few of the 120,000 possible entries
  // were seen, and carries no path.
  EXPECT_EQ(events[2]["progress"].get<double>(), 0.1);
  EXPECT_TRUE(events[2]["currentPath"].is_null());

  for (unsigned threads : {0u, 4u}) {
    IndexRun cancelled;
    cancelled.roots = {h_.path("Many"), h_.path("Documents")};
    cancelled.threads = threads;
    // The flag is up before the walk begins, so no entry may be recorded, not even a root's own.
    // The closing event is still sent, with workers and without, so the phase always reaches its
    // end for a listener.
    cancelled.cancel = true;
    EXPECT_TRUE(cancelled.run().entries.empty()) << threads;
    auto after_cancel = cancelled.sink->payloads("scan-progress");
    ASSERT_EQ(after_cancel.size(), 1u) << threads;
    EXPECT_EQ(after_cancel[0]["progress"].get<double>(), 0.1);
  }
}

// Fills a folder with count empty files named f0, f1 and so on. The parent of dir must exist
// already, as mkdir creates one level only.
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
  // The sum is 1 for the root, 119 × 1001 = 119,119 for the full folders with their files, and 1 +
  // 879 = 880 here: 120,000. The cap test below depends on this exact count, so a change to any
  // number must keep it.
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
  // Reaching the cap exactly is not a cut: a root counts as truncated when at least one more entry
  // was left over.
  EXPECT_TRUE(at_cap.truncated_roots.empty());
  EXPECT_EQ(at_cap.entries.size(), 120000u + 2u);

  // Entry 120,001 of the first root. It pushes that root over the cap without adding to the index,
  // so the number of entries stays the same and truncated_roots alone shows the difference.
  h.write("Big/last/one-more");
  IndexRun over;
  over.roots = {root, other};
  ScanIndex cut = over.run();
  ASSERT_EQ(cut.truncated_roots, std::vector<std::string>{root});
  // The cap is counted for each root afresh: Other still gets its two entries, itself and x, after
  // Big was cut.
  EXPECT_EQ(cut.entries.size(), 120000u + 2u);  // the cap, then the next root

  for (unsigned threads : {1u, 8u, 16u}) {
    IndexRun parallel;
    parallel.roots = {root, other};
    parallel.threads = threads;
    ScanIndex p = parallel.run();
    EXPECT_EQ(dump(p, parallel.diagnostics), dump(cut, over.diagnostics)) << threads;
    // Events are compared as a sequence, so workers may not change their number, order or content.
    EXPECT_EQ(parallel.sink->events(), over.sink->events()) << threads;
  }
}

// A generated tree with every kind of entry the index tells apart: nested folders,
// files of many sizes and ages, developer folders (nested, empty, named by a file),
// hidden files and folders, excluded paths, links to files and folders, a dangling link,
// a special file and empty folders.
class GeneratedTree {
 public:
  // Keeps a reference to the home, which must therefore outlive the generator.
  explicit GeneratedTree(const test::TempHome& h) : h_(h) {}

  // Makes 5 to 14 random draws in dir and recurses for some of them. Draws 6 to 9 are open only
  // while depth is above zero and each recursion passes depth - 1, so the tree ends at depth 0,
  // where only draws 0 to 5 remain. Draws 8 and 9 both fall to the default, which makes plain
  // subfolders twice as likely as hidden ones.
  void grow(const std::string& dir, int depth) {
    h_.mkdir(dir);
    int entries = static_cast<int>(pick(5, 14));
    for (int i = 0; i < entries; ++i) {
      std::string name = dir + "/" + name_for(i);
      switch (pick(0, depth > 0 ? 9 : 5)) {
        case 0:
          h_.write(name, std::string(pick(0, 3000), 'x'));
          h_.age(name, static_cast<double>(pick(0, 400)));
          break;
        case 1:
          h_.write(dir + "/." + name_for(i), "hidden");
          break;
        // Points back at the folder that holds it, so a walk that followed links below its root
        // would go round in circles.
        case 2:
          ::symlink(h_.path(dir).c_str(), h_.path(name + "-dirlink").c_str());
          break;
        case 3:
          ::symlink(("/nonexistent/" + name_for(i)).c_str(), h_.path(name + "-dangling").c_str());
          break;
        case 4:
          // The folder name is fixed, so several draws in one folder add packages to the same
          // node_modules, while the nested deep file is simply written again.
          h_.write(dir + "/node_modules/pkg" + std::to_string(i) + "/index.js",
                   std::string(pick(1, 500), 'j'));
          h_.write(dir + "/node_modules/node_modules/deep", std::string(pick(1, 50), 'k'));
          break;
        case 5:
          h_.mkdir(name + "-empty");
          break;
        case 6:
          // A whole subtree under a hidden name: absent from one half of the cases, and walked in
          // the half that sets include_hidden.
          grow(dir + "/." + name_for(i) + "-hidden-dir", depth - 1);
          break;
        // The name target is given to a regular file, so the name alone must not make it a
        // developer folder. The pipe has no writer, and an ordinary open for reading would block
        // on it.
        case 7:
          h_.write(dir + "/target", "a file named like a developer folder");
          ::mkfifo(h_.path(name + "-fifo").c_str(), 0644);
          break;
        default:
          grow(name, depth - 1);
          break;
      }
    }
  }

 private:
  // Both ends are included. The standard leaves the mapping of uniform_int_distribution to the
  // library, so trees can differ between platforms; the tests compare walks of the same tree and
  // do not rely on its exact shape.
  std::uint64_t pick(std::uint64_t lo, std::uint64_t hi) {
    return std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng_);
  }
  // The index keeps siblings apart even when the random part repeats, as in e3-57 and e4-57.
  std::string name_for(int i) {
    return "e" + std::to_string(i) + "-" + std::to_string(pick(0, 99));
  }

  const test::TempHome& h_;
  // A fixed seed, so that a failing cap or worker setting can be run again on the same tree. Each
  // grow() call goes on from where the last one left the generator.
  std::mt19937_64 rng_{20261217};
};

// The parallel index gives the sequential one's entries, folder sizes, cut roots,
// refusals and progress events, wherever the cap falls, with few or many workers and
// with a look-ahead small enough to hold the workers back.
TEST(ScanIndexParallel, MatchesTheSequentialIndexAtEveryCut) {
  test::TempHome h;
  GeneratedTree tree(h);
  tree.grow("Documents", 4);
  tree.grow("Library/Caches", 3);
  h.write("Documents/skip/x", "excluded");
  h.write("Documents/nested/a/b", "below a second root");
  h.write("Library/Caches/known/x", "excluded through the linked root");
  h.write("plain-file", "a root that is a file");
  ::symlink(h.path("Library").c_str(), h.path("LibLink").c_str());
  h.write(".hidden-root/x", "x");
  // The roots overlap on purpose: nested lies inside Documents, LibLink leads to the folder above
  // Library/Caches, and Library/Caches comes a second time with a trailing slash. A file, a
  // missing path and a hidden folder stand among them, so the walk has to get past each and still
  // keep the order of roots.
  std::vector<std::string> roots = {h.path("Documents"),        h.path("Library/Caches"),
                                    h.path("Documents/nested"), h.path("plain-file"),
                                    h.path("LibLink"),          h.path("missing"),
                                    h.path(".hidden-root"),     h.path("Library/Caches/")};
  std::vector<std::string> excluded = {h.path("Documents/skip"), h.path("LibLink/Caches/known")};

  struct Case {
    bool include_hidden;
    std::uint64_t cap;
  };
  std::vector<Case> cases;
  for (bool hidden : {false, true}) {
    // Each cap from 1 to 20 cuts near the top of a root, where its first entries are; then 24 caps
    // from 21 to 964 in steps of 41; then the default. That is 45 caps for each hidden setting, 90
    // cases in all, 30 for each worker setting.
    for (std::uint64_t cap = 1; cap <= 20; ++cap) cases.push_back({hidden, cap});
    for (std::uint64_t cap = 21; cap <= 1000; cap += 41) cases.push_back({hidden, cap});
    cases.push_back({hidden, kIndexRootCap});
  }
  std::size_t most_entries = 0;
  bool past_the_end = false;
  // Pairs of worker count and look-ahead: one worker with ample room, three that may be only 5
  // ahead, and sixteen with 64.
  const std::pair<unsigned, std::size_t> settings[] = {{1, 200000}, {3, 5}, {16, 64}};
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    IndexRun reference;
    reference.roots = roots;
    reference.excluded = excluded;
    reference.include_hidden = c.include_hidden;
    reference.root_cap = c.cap;
    ScanIndex index = reference.run();
    most_entries = std::max(most_entries, index.entries.size());
    // Noted when a small cap cut no root at all, which proves that the caps also reach beyond the
    // largest root.
    if (c.cap < kIndexRootCap && index.truncated_roots.empty()) past_the_end = true;
    std::string expected = dump(index, reference.diagnostics);
    // Each case with one of the worker settings, in turn.
    auto [threads, lookahead] = settings[i % 3];
    IndexRun parallel;
    parallel.roots = roots;
    parallel.excluded = excluded;
    parallel.include_hidden = c.include_hidden;
    parallel.root_cap = c.cap;
    parallel.threads = threads;
    parallel.lookahead = lookahead;
    ASSERT_EQ(dump(parallel.run(), parallel.diagnostics), expected)
        << "cap " << c.cap << " hidden " << c.include_hidden << " threads " << threads;
    ASSERT_EQ(parallel.sink->events(), reference.sink->events()) << c.cap;
  }
  // The cuts above fall everywhere in the tree, and past its end.
  EXPECT_GT(most_entries, 500u);
  EXPECT_TRUE(past_the_end);
}

// Developer folders deeper than one sizing job keeps open, wide enough for the workers
// to share, with a link to a folder that must not be followed: the parallel index sizes
// them as the sequential one does, with one worker or many.
TEST(ScanIndexParallel, DeepAndWideDeveloperFoldersSizeAsTheSequentialIndex) {
  test::TempHome h;
  std::string deep = "Documents/app/node_modules";
  // Each level i holds a file of i + 1 bytes, so the whole chain comes to 1 + 2 + … + 45 = 1035
  // bytes, and losing any level changes the sum.
  for (int i = 0; i < 45; ++i) {
    deep += "/level" + std::to_string(i);
    h.write(deep + "/f", std::string(static_cast<std::size_t>(i + 1), 'd'));
  }
  // 6 × 6 × 3 = 108 files, each of a different size, from 1 byte to 500 + 50 + 2 + 1 = 553, so
  // skipping any one of them alters the folder's total.
  for (int a = 0; a < 6; ++a)
    for (int b = 0; b < 6; ++b)
      for (int c = 0; c < 3; ++c)
        h.write("Documents/web/node_modules/p" + std::to_string(a) + "/q" + std::to_string(b) +
                    "/r" + std::to_string(c) + "/index.js",
                std::string(static_cast<std::size_t>(a * 100 + b * 10 + c + 1), 'w'));
  // Lies outside the root that is walked, so its 5000 bytes could reach the index through the link
  // alone.
  h.write("Outside/big", std::string(5000, 'o'));
  ::symlink(h.path("Outside").c_str(), h.path("Documents/web/node_modules/p0/linked").c_str());

  IndexRun reference;
  reference.roots = {h.path("Documents")};
  std::string expected = dump(reference.run(), reference.diagnostics);
  // Ties the reference to the known 1035 bytes first; without this, two walks that lost the same
  // levels would still agree.
  ASSERT_NE(expected.find("node_modules=" + std::to_string(45 * 46 / 2)), std::string::npos);
  for (unsigned threads : {1u, 4u, 16u}) {
    IndexRun parallel;
    parallel.roots = {h.path("Documents")};
    parallel.threads = threads;
    EXPECT_EQ(dump(parallel.run(), parallel.diagnostics), expected) << threads;
  }
}

// Every job counts as slow here, so the disk's answer alone decides: a walk that reads
// the disk is joined by as many workers again and still gives the sequential index; one
// that never does keeps its workers.
TEST(ScanIndexParallel, ReserveWorkersJoinOnlyAWalkThatReadsTheDisk) {
  test::TempHome h;
  GeneratedTree tree(h);
  tree.grow("Documents", 5);
  IndexRun reference;
  reference.roots = {h.path("Documents")};
  std::string expected = dump(reference.run(), reference.diagnostics);

  struct Case {
    bool disk_read;
    unsigned threads;
    unsigned workers;  // in the end
  };
  // One thread ends as two workers and four end as eight when the disk is read; without disk reads
  // four stay four.
  for (Case c : {Case{true, 1, 2}, Case{true, 4, 8}, Case{false, 4, 4}}) {
    std::atomic<std::uint64_t> blocks{100};
    IndexWalkStats stats;
    IndexRun parallel;
    parallel.roots = {h.path("Documents")};
    parallel.threads = c.threads;
    parallel.disk_wait.slow_job = std::chrono::nanoseconds{0};
    // fetch_add returns the value before the addition, so successive calls give 100, 108, 116 and
    // no two answers are equal, which looks like a disk being read. The other branch stays at 100.
    // The counter is atomic, so calls from several threads are fine.
    parallel.disk_wait.blocks_read = [&] { return c.disk_read ? blocks.fetch_add(8) : 100; };
    parallel.stats = &stats;
    EXPECT_EQ(dump(parallel.run(), parallel.diagnostics), expected) << c.disk_read << c.threads;
    EXPECT_EQ(stats.workers, c.workers) << c.disk_read << c.threads;
    EXPECT_EQ(stats.reserve_workers, c.workers - c.threads) << c.disk_read << c.threads;
    if (!c.disk_read) {
      EXPECT_EQ(stats.reserve_jobs, 0u);
    }
  }
}

// Workers that cannot all be started, from the start or when the reserve is asked for:
// the walk goes on with those there are (with none, the ordered side does every job) and
// gives the sequential index. A walk that has not ended within a minute hangs, and ends
// the test program rather than keep it waiting for ever.
TEST(ScanIndexParallel, AWalkWhoseWorkersCannotAllStartEndsWithTheSameIndex) {
  test::TempHome h;
  GeneratedTree tree(h);
  tree.grow("Documents", 5);
  IndexRun reference;
  reference.roots = {h.path("Documents")};
  std::string expected = dump(reference.run(), reference.diagnostics);

  struct Case {
    unsigned threads;
    int allowed;  // threads that can be started
    bool disk_read;
    unsigned workers, reserve_workers;  // in the end
  };
  // The workers at the end include the reserve. With 2 threads and 3 allowed, both first workers
  // start, the reserve asks for two more, one starts and one is refused: 3 workers, 1 of them
  // reserve. With 2 allowed, nothing is left for the reserve.
  for (Case c : {Case{4, 0, false, 0, 0}, Case{4, 2, false, 2, 0}, Case{4, 0, true, 0, 0},
                 Case{2, 3, true, 3, 1}, Case{2, 2, true, 2, 0}}) {
    std::atomic<std::uint64_t> blocks{100};
    IndexWalkStats stats;
    test::ThreadLimit limit(c.allowed);
    IndexRun parallel;
    parallel.roots = {h.path("Documents")};
    parallel.threads = c.threads;
    parallel.disk_wait.slow_job = std::chrono::nanoseconds{0};
    parallel.disk_wait.blocks_read = [&] { return c.disk_read ? blocks.fetch_add(8) : 100; };
    parallel.stats = &stats;
    parallel.start_thread = limit.start();
    const std::string label = std::to_string(c.threads) + " threads, " + std::to_string(c.allowed) +
                              " allowed, disk " + std::to_string(c.disk_read);
    std::promise<std::string> walked;
    auto result = walked.get_future();
    // Made with std::thread directly, not through start_thread, so it does not use up one of the
    // allowed threads.
    std::thread walk([&] { walked.set_value(dump(parallel.run(), parallel.diagnostics)); });
    if (result.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
      std::fprintf(stderr, "the walk never ended: %s\n", label.c_str());
      // Returning is no way out here: the walk still uses the locals of this loop, joining it
      // would wait for ever, and destroying a joinable std::thread ends the program anyway,
      // without the message.
      std::abort();
    }
    // Joined before stats and limit are read, so that the walk's thread has ended and cannot touch
    // them or parallel any more.
    walk.join();
    EXPECT_EQ(result.get(), expected) << label;
    EXPECT_EQ(stats.workers, c.workers) << label;
    EXPECT_EQ(stats.reserve_workers, c.reserve_workers) << label;
    // Every case must run into the limit at least once; otherwise it would be an ordinary walk and
    // show nothing about refused threads.
    EXPECT_GT(limit.refused(), 0) << label;
  }
}

TEST(ScanIndexPermissions, RefusedFoldersAreCountedAndShown) {
  test::TempHome h;
  h.write("Documents/locked/secret", "s");
  for (int i = 0; i < 8; ++i) h.write("Many/locked" + std::to_string(i) + "/s", "s");
  h.write("Many/open/f", "f");
  ::chmod(h.path("Documents/locked").c_str(), 0);
  for (int i = 0; i < 8; ++i) ::chmod(h.path("Many/locked" + std::to_string(i)).c_str(), 0);
  // The refusals should come from the locked folders alone, so the folders above them are opened
  // to the user the walk runs as. Root would not be held back by the mode bits, hence
  // run_unprivileged.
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
    // One refusal with its home-relative path; then 1 + 8 = 9 refusals, of which 8 paths are kept,
    // so the count goes on after the list is full; then the locked root with its single entry and
    // single refusal.
    EXPECT_EQ(*out, "1|~/Documents/locked;|9|8|1|1") << threads;
  }
}

}  // namespace
}  // namespace pt
