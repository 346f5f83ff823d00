#include "util/dir_listing.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "support/temp_home.hpp"

namespace pt {
namespace {

// An entry's facts are read when asked, after the name was listed: one removed or
// swapped for a link in between is seen as it then is, and a link is never followed.
TEST(ReadDirectory, FactsAreOfTheEntryWhenAskedLinksNotFollowed) {
  test::TempHome h;
  std::string dir = h.mkdir("d");
  h.write("d/gone", "x");
  h.write("d/swapped", "x");
  h.mkdir("d/sub");
  h.write("target", std::string(4000, 't'));
  std::map<std::string, WalkFacts> facts;
  std::string first;
  bool changed = false;
  DirReadErrors errors = read_directory(dir, false, nullptr, [&](const ListedName& n) {
    if (!changed) {
      // The whole small folder was read at once: later names are listed already.
      changed = true;
      first = n.name();
      ::unlink(h.path("d/gone").c_str());
      ::unlink(h.path("d/swapped").c_str());
      ::symlink(h.path("target").c_str(), h.path("d/swapped").c_str());
    }
    facts[std::string(n.name())] = n.facts();
  });
  EXPECT_EQ(errors.open_error, 0);
  EXPECT_EQ(errors.read_error, 0);
  ASSERT_EQ(facts.size(), 3u);
  // The first name was read before anything changed; the others after.
  if (first != "gone") {
    EXPECT_EQ(facts["gone"].error, ENOENT);
  }
  if (first != "swapped") {
    EXPECT_TRUE(facts["swapped"].is_symlink());
    EXPECT_EQ(facts["swapped"].size, h.path("target").size());
  }
  EXPECT_TRUE(facts["sub"].is_dir());
}

// A folder swapped for a link after its parent listed it is refused, as list_directory
// refuses it.
TEST(ReadDirectory, AFolderThatIsNoLongerTheListedOneIsRefused) {
  test::TempHome h;
  h.mkdir("a");
  WalkFacts listed = walk_lstat(h.path("a"));
  ASSERT_TRUE(listed.is_dir());
  ::rename(h.path("a").c_str(), h.path("b").c_str());
  h.mkdir("a");
  int calls = 0;
  DirReadErrors errors =
      read_directory(h.path("a"), false, &listed, [&](const ListedName&) { ++calls; });
  EXPECT_EQ(errors.open_error, ENOENT);
  EXPECT_EQ(calls, 0);
  ::rmdir(h.path("a").c_str());
  ::symlink(h.path("b").c_str(), h.path("a").c_str());
  EXPECT_NE(read_directory(h.path("a"), false, nullptr, [](const ListedName&) {}).open_error, 0);
}

}  // namespace
}  // namespace pt
