#include "removal/entry_snapshot.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

#include "support/temp_home.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {
namespace {

std::set<std::string> names_of(const std::vector<NamedEntry>& entries) {
  std::set<std::string> out;
  for (const auto& e : entries) out.insert(e.name);
  return out;
}

TEST(EntrySnapshot, RecordsEveryEntryItselfAndNothingThroughALink) {
  test::TempHome home;
  home.write("f/a.txt", "a");
  home.mkdir("f/sub");
  home.write("../outside/x", "x");
  ASSERT_EQ(::symlink((home.root() + "/outside").c_str(), home.path("f/link").c_str()), 0);
  ASSERT_EQ(::symlink(home.path("f").c_str(), home.path("linked").c_str()), 0);

  auto entries = snapshot_entries(home.path("f"));
  EXPECT_EQ(names_of(entries), (std::set<std::string>{"a.txt", "sub", "link"}));
  UniqueFd dir(::open(home.path("f").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const auto& e : entries) EXPECT_TRUE(still_entry(dir.get(), e)) << e.name;
  EXPECT_TRUE(snapshot_entries(home.path("linked")).empty());
  EXPECT_TRUE(snapshot_entries(home.path("missing")).empty());
}

// An entry's content is its own tree, links counted as themselves: the same tree is the
// same content, whatever changes behind a link; a budget too small to see it whole gives
// content that never matches, so a removal keeps the entry.
TEST(EntrySnapshot, ContentIsTheEntrysOwnTreeSeenWhole) {
  test::TempHome home;
  home.write("f/d/x", "xx");
  home.write("f/d/sub/y", "yyy");
  home.write("../outside/z", "z");
  ASSERT_EQ(::symlink((home.root() + "/outside").c_str(), home.path("f/d/link").c_str()), 0);
  UniqueFd dir(::open(home.path("f").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

  auto entries = snapshot_entries(home.path("f"));
  ASSERT_EQ(entries.size(), 1u);
  const EntryContent& seen = entries[0].content;
  EXPECT_TRUE(seen.whole);
  EXPECT_EQ(seen.objects, 5u);  // d, x, sub, y, link
  EXPECT_EQ(seen.bytes, 5u);
  home.write("../outside/z", "changed behind the link");
  EXPECT_TRUE(same_content(dir.get(), entries[0]));

  auto cut = snapshot_entries(home.path("f"), 3);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_FALSE(cut[0].content.whole);
  EXPECT_FALSE(same_content(dir.get(), cut[0]));
}

// A tree nested past the levels the walk goes down has no whole content (a removal
// keeps it), instead of holding a folder open per level until descriptors run out.
TEST(EntrySnapshot, ATreeDeeperThanTheWalkGoesHasNoWholeContent) {
  test::TempHome home;
  for (int levels : {kContentDepth, kContentDepth + 1}) {
    std::string deep = "f/e" + std::to_string(levels);
    for (int i = 0; i < levels; ++i) deep += "/d";
    home.write(deep + "/x", "x");
  }
  auto entries = snapshot_entries(home.path("f"));
  ASSERT_EQ(entries.size(), 2u);
  for (const NamedEntry& entry : entries)
    EXPECT_EQ(entry.content.whole, entry.name == "e" + std::to_string(kContentDepth)) << entry.name;
}

// Two folders exchange their names as fast as they can while one of them is
// snapshotted: every snapshot holds all the entries of one folder, never the names of
// one looked up in the other (a folder opened, then listed again by its path, does).
TEST(EntrySnapshot, AFolderSwappedWhileItIsReadGivesTheEntriesOfOneFolder) {
  test::TempHome home;
  const std::set<std::string> a = {"a0", "a1", "a2", "a3", "a4"};
  const std::set<std::string> b = {"b0", "b1", "b2", "b3", "b4"};
  for (const auto& n : a) home.write("A/" + n, n);
  for (const auto& n : b) home.write("B/" + n, n);
  const std::string pa = home.path("A"), pb = home.path("B");
  std::atomic<bool> stop = false;
  std::thread swapper([&] {
    // Bounded: stops when the reads end, or after a million exchanges.
    for (int i = 0; i < 1'000'000 && !stop; ++i)
      ::renameat2(AT_FDCWD, pa.c_str(), AT_FDCWD, pb.c_str(), RENAME_EXCHANGE);
  });
  int mixed = 0;
  for (int i = 0; i < 3000; ++i) {
    auto names = names_of(snapshot_entries(pa));
    if (names != a && names != b) ++mixed;
  }
  stop = true;
  swapper.join();
  EXPECT_EQ(mixed, 0);
}

}  // namespace
}  // namespace pt
