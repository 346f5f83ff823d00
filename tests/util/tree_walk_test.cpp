#include "util/tree_walk.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"

namespace pt {
namespace {

void make_dir(const std::string& p) {
  ASSERT_EQ(::mkdir(p.c_str(), 0755), 0) << p;
}

void make_file(const std::string& p, std::size_t bytes = 0) {
  int fd = ::open(p.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << p;
  if (bytes) {
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
  }
  ::close(fd);
}

// A tree of 100 x 10 folders holding 100 empty files each (101,100 entries), with
// links, hidden and measured folders, a special file and an unlistable folder.
std::string build_big_tree(const std::string& base) {
  std::string top = base + "/tree";
  make_dir(top);
  for (int a = 0; a < 100; ++a) {
    std::string da = top + "/d" + std::to_string(a);
    make_dir(da);
    for (int b = 0; b < 10; ++b) {
      std::string db = da + "/s" + std::to_string(b);
      make_dir(db);
      for (int c = 0; c < 100; ++c) make_file(db + "/f" + std::to_string(c), c == 7 ? 4096 : 0);
    }
  }
  make_dir(top + "/d3/node_modules");
  make_dir(top + "/d3/node_modules/inner");
  make_file(top + "/d3/node_modules/inner/x", 5000);
  make_dir(top + "/d4/skip-me");
  make_file(top + "/d4/skip-me/y", 10);
  make_dir(top + "/d5/.hidden");
  make_file(top + "/d5/.hidden/z", 10);
  EXPECT_EQ(::symlink("../d6", (top + "/d5/link-to-dir").c_str()), 0);
  EXPECT_EQ(::symlink("/nonexistent/target", (top + "/d5/dangling").c_str()), 0);
  EXPECT_EQ(::mkfifo((top + "/d5/fifo").c_str(), 0644), 0);
  make_dir(top + "/d7/locked");
  make_file(top + "/d7/locked/w", 1);
  ::chmod((top + "/d7/locked").c_str(), 0);
  EXPECT_EQ(::symlink(top.c_str(), (base + "/root-link").c_str()), 0);
  make_file(base + "/plain-file", 123);
  return top;
}

std::string record(const WalkItem& item) {
  std::string line = std::to_string(item.root_index) + "|" + std::to_string(item.depth) + "|" +
                     std::to_string(item.error) + "|" + *item.path;
  if (!item.is_error()) {
    const WalkFacts& f = item.facts;
    line += "|" + std::to_string(f.error) + "|" + std::to_string(f.mode) + "|" +
            std::to_string(f.size) + "|" + std::to_string(f.mtime_sec) + "." +
            std::to_string(f.mtime_nsec) + "|" + std::to_string(f.ino) + "|" +
            (item.will_descend ? "D" : "-") + std::to_string(item.listed_type);
    if (item.measurable()) line += "|m=" + std::to_string(item.measure());
  }
  return line;
}

DirPlan test_plan(const std::string&, std::string_view name, bool) {
  if (name == "node_modules") return {DirPlanKind::kMeasure, 1000};
  if (name.starts_with("skip")) return {DirPlanKind::kSkip, 0};
  return {};
}

// A visitor that cuts roots, skips some folders and stops, driven by counts only.
struct CuttingVisitor {
  std::vector<std::string>* out;
  std::size_t seen = 0;
  std::size_t in_root = 0;
  std::size_t current_root = 0;
  WalkAction operator()(const WalkItem& item) {
    if (item.root_index != current_root) {
      current_root = item.root_index;
      in_root = 0;
    }
    out->push_back(record(item));
    ++seen;
    ++in_root;
    if (seen == 95000) return WalkAction::kStop;
    if (item.root_index == 1 && in_root == 30000) return WalkAction::kEndRoot;
    if (item.path->ends_with("7") || item.path->ends_with("/s3")) return WalkAction::kSkipChildren;
    return WalkAction::kContinue;
  }
};

// The big tree is built once for the suite: making 100,000 files takes seconds.
class TreeWalkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home_ = new test::TempHome();
    top_ = build_big_tree(home_->root());
  }
  static void TearDownTestSuite() {
    delete home_;
    home_ = nullptr;
  }
  static test::TempHome* home_;
  static std::string top_;
};
test::TempHome* TreeWalkTest::home_ = nullptr;
std::string TreeWalkTest::top_;

TEST_F(TreeWalkTest, ParallelWalkGivesTheSequentialItemsInOrder) {
  WalkSpec spec;
  spec.roots = {top_,
                home_->root() + "/root-link",
                top_ + "/d2",
                home_->root() + "/plain-file",
                home_->root() + "/missing",
                top_ + "/d9/",
                top_ + "/d3/node_modules"};
  spec.plan = test_plan;

  std::vector<std::string> reference;
  walk_tree_sequential(spec, [&](const WalkItem& item) {
    reference.push_back(record(item));
    return WalkAction::kContinue;
  });
  ASSERT_GE(reference.size(), 100000u);

  // The reference itself: a link root is entered, its entry read with lstat; the
  // measured folder is sized, not entered; skipped, linked and hidden names behave.
  auto has = [&](const std::string& needle) {
    for (const auto& l : reference)
      if (l.find(needle) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(has(home_->root() + "/root-link/d0/s0/f0|"));
  EXPECT_TRUE(has("|m=5000"));
  EXPECT_FALSE(has("node_modules/inner"));
  EXPECT_FALSE(has("skip-me/y"));
  EXPECT_TRUE(has(".hidden/z"));
  EXPECT_FALSE(has("link-to-dir/"));
  EXPECT_TRUE(has("|" + top_ + "/d9/s0|"));  // no doubled slash below "d9/"
  EXPECT_TRUE(has("4|0|" + std::to_string(ENOENT) + "|" + home_->root() + "/missing"));

  for (unsigned threads : {1u, 4u, 16u}) {
    for (std::size_t lookahead : {std::size_t{50}, std::size_t{200000}}) {
      std::vector<std::string> parallel;
      walk_tree_parallel(
          spec,
          [&](const WalkItem& item) {
            parallel.push_back(record(item));
            return WalkAction::kContinue;
          },
          threads, lookahead);
      ASSERT_EQ(parallel.size(), reference.size()) << threads << "/" << lookahead;
      for (std::size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(parallel[i], reference[i]) << "item " << i << " threads " << threads;
    }
  }

  std::vector<std::string> cut_reference;
  walk_tree_sequential(spec, CuttingVisitor{&cut_reference});
  for (unsigned threads : {2u, 16u}) {
    std::vector<std::string> cut;
    walk_tree_parallel(spec, CuttingVisitor{&cut}, threads, 1000);
    EXPECT_EQ(cut, cut_reference) << threads;
  }
  EXPECT_EQ(cut_reference.size(), 95000u);
}

TEST(TreeWalkPermissions, UnlistableFolderGivesItsEntryThenAnErrorItem) {
  test::TempHome home;
  std::string top = home.mkdir("tree");
  home.write("tree/locked/w", "1");
  home.write("tree/open/v", "2");
  ::chmod(home.path("tree/locked").c_str(), 0);
  test::open_up_to_root(top);
  for (unsigned threads : {0u, 4u}) {
    auto out = test::run_unprivileged([&] {
      std::string text;
      WalkSpec spec{{top}, {}};
      walk_tree_parallel(
          spec,
          [&](const WalkItem& item) {
            text += std::to_string(item.depth) + " " + std::to_string(item.error) + " " +
                    *item.path + "\n";
            return WalkAction::kContinue;
          },
          threads);
      return text;
    });
    ASSERT_TRUE(out.has_value());
    // The folder's own entry is walked, then its listing fails with EACCES.
    std::string locked = top + "/locked";
    auto entry = out->find("1 0 " + locked + "\n");
    auto error = out->find("2 " + std::to_string(EACCES) + " " + locked + "\n");
    EXPECT_NE(entry, std::string::npos) << *out;
    EXPECT_NE(error, std::string::npos) << *out;
    EXPECT_LT(entry, error);
    EXPECT_NE(out->find(top + "/open/v"), std::string::npos);
  }
}

}  // namespace
}  // namespace pt
