/*
 * Tests the shallow directory walk and the predicates that decide whether an entry it returns
 * belongs to a given application. The first test fills a directory with files, folders and links,
 * walks it once, and runs a table of predicates over the collected entries, so the predicates see
 * entries produced by the real walk. The second test checks the walk alone: its depth limits, its
 * treatment of links and its result for a missing root.
 */
#include "apps/walk_entry_tests.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "support/bundle_fixture.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

using EntryTest = std::function<bool(const WalkEntry&, std::string_view)>;

// The entries differ in name and in kind, so that a predicate can fail for one reason at a time.
TEST(WalkEntryTests, TableOfCases) {
  test::TempHome home;
  std::string dir = home.mkdir("walk");
  for (const char* file :
       {"com.foo.app.plist", "com.foo.app.0F1E.plist", "com.foo.app.plist.bak", "com.foo.app.sfl4",
        "x.com.foo.app.txt", "com.foo.apple.plist", "com.foo.app"})
    test::write_file(dir + "/" + file);
  // Folders with names that would satisfy the plist and sfl4 checks, so a false result for them
  // must come from the entry not being a file.
  for (const char* folder : {"ABCDE.com.foo.app", "com.foo.app.1.plist", "com.foo.app.d.sfl4"})
    test::make_dirs(dir + "/" + folder);
  // The three links lead to a folder, to a file and to nothing. Predicates that ask for a kind
  // judge the target: the folder link counts as a folder, the file link as a file, and the
  // dangling one as neither.
  test::make_link(dir + "/link.com.foo.app", dir + "/ABCDE.com.foo.app");
  test::make_link(dir + "/com.foo.app.2.plist", dir + "/com.foo.app.plist");
  test::make_link(dir + "/com.foo.app.gone.plist", dir + "/missing");
  // The byte 0xff cannot occur in UTF-8. The walk must still return this entry, but a name that is
  // not valid text matches nothing, even though the searched bytes are in it.
  test::write_file(dir + "/bad\xff.com.foo.app.plist");

  std::map<std::string, WalkEntry> entries;
  // Minimum and maximum depth of 1 give the direct children only, whose names are unique within
  // the directory and can serve as keys.
  for (auto& entry : walk_shallow(dir, 1, 1)) entries[entry.name] = entry;

  // An empty search text is expected to be false, although a plain substring or prefix search
  // would accept it. For the plist predicates the identifier must end at a dot, so
  // com.foo.apple.plist does not belong to com.foo.app. The sfl4 folder is queried with
  // com.foo.app.d, which fits its name exactly and leaves its kind as the reason for refusal.
  // Name-only predicates accept folders too, as com.foo.app.1.plist shows.
  struct Case {
    const char* test_name;
    EntryTest test;
    const char* entry;
    const char* t;
    bool expected;
  } cases[] = {
      {"entry_name_contains", entry_name_contains, "ABCDE.com.foo.app", "com.foo.app", true},
      {"entry_name_contains", entry_name_contains, "x.com.foo.app.txt", "com.foo.app", true},
      {"entry_name_contains", entry_name_contains, "x.com.foo.app.txt", "", false},
      {"entry_name_contains", entry_name_contains, "x.com.foo.app.txt", "COM.foo.app", false},
      {"entry_name_contains", entry_name_contains, "bad\xff.com.foo.app.plist", "com.foo.app",
       false},
      {"dir_name_contains", dir_name_contains, "ABCDE.com.foo.app", "com.foo.app", true},
      {"dir_name_contains", dir_name_contains, "link.com.foo.app", "com.foo.app", true},
      {"dir_name_contains", dir_name_contains, "x.com.foo.app.txt", "com.foo.app", false},
      {"is_byhost_plist_for", is_byhost_plist_for, "com.foo.app.0F1E.plist", "com.foo.app", true},
      {"is_byhost_plist_for", is_byhost_plist_for, "com.foo.app.2.plist", "com.foo.app", true},
      {"is_byhost_plist_for", is_byhost_plist_for, "com.foo.app.1.plist", "com.foo.app", false},
      {"is_byhost_plist_for", is_byhost_plist_for, "com.foo.app.plist.bak", "com.foo.app", false},
      {"is_byhost_plist_for", is_byhost_plist_for, "com.foo.app.gone.plist", "com.foo.app", false},
      {"is_shared_file_list_for", is_shared_file_list_for, "com.foo.app.sfl4", "com.foo.app", true},
      {"is_shared_file_list_for", is_shared_file_list_for, "com.foo.app.d.sfl4", "com.foo.app.d",
       false},
      {"file_name_contains", file_name_contains, "x.com.foo.app.txt", "com.foo.app", true},
      {"file_name_contains", file_name_contains, "ABCDE.com.foo.app", "com.foo.app", false},
      {"file_name_contains", file_name_contains, "com.foo.app", "", false},
      {"is_launchd_plist_for", is_launchd_plist_for, "com.foo.app.plist", "com.foo.app", true},
      {"is_launchd_plist_for", is_launchd_plist_for, "com.foo.app.0F1E.plist", "com.foo.app", true},
      {"is_launchd_plist_for", is_launchd_plist_for, "com.foo.apple.plist", "com.foo.app", false},
      {"is_launchd_plist_for", is_launchd_plist_for, "com.foo.app.1.plist", "com.foo.app", false},
      {"entry_name_starts_with", entry_name_starts_with, "com.foo.app.1.plist", "com.foo", true},
      {"entry_name_starts_with", entry_name_starts_with, "ABCDE.com.foo.app", "com.foo", false},
      {"entry_name_starts_with", entry_name_starts_with, "com.foo.app", "", false},
  };
  for (const auto& c : cases) {
    // Needed before the subscript below, which would otherwise insert a blank entry for a misspelt
    // name and let cases expecting false pass for the wrong reason.
    ASSERT_TRUE(entries.count(c.entry)) << c.entry;
    EXPECT_EQ(c.test(entries[c.entry], c.t), c.expected) << c.test_name << " " << c.entry;
  }
}

// Uses a tree that is one level deeper than the walk may go, plus a link to a folder that has
// content of its own.
TEST(ShallowWalk, DepthRangeAndLinksNotFollowed) {
  test::TempHome home;
  std::string root = home.mkdir("root");
  test::make_dirs(root + "/a/b/c");
  test::make_dirs(root + "/elsewhere/inner");
  test::make_link(root + "/link", root + "/elsewhere");
  std::map<std::string, int> depth_of;
  // Cutting off the root and its slash leaves relative paths as keys, independent of where the
  // temporary directory lies.
  for (const auto& e : walk_shallow(root, 1, 2)) depth_of[e.path.substr(root.size() + 1)] = e.depth;
  // The folder a/b/c is at depth 3 and stays out. The link itself is listed at depth 1, but
  // link/inner is absent because the walk does not enter it.
  EXPECT_EQ(depth_of,
            (std::map<std::string, int>{
                {"a", 1}, {"a/b", 2}, {"elsewhere", 1}, {"elsewhere/inner", 2}, {"link", 1}}));
  std::vector<std::string> exactly_two;
  // A minimum of 2 hides the first level from the results while the walk still passes through it
  // to reach the second.
  for (const auto& e : walk_shallow(root, 2, 2))
    exactly_two.push_back(e.parent_name + "/" + e.name);
  // Sorted so that the comparison does not depend on the order in which directories are read.
  std::sort(exactly_two.begin(), exactly_two.end());
  EXPECT_EQ(exactly_two, (std::vector<std::string>{"a/b", "elsewhere/inner"}));
  // A root that does not exist gives an empty result and not an error.
  EXPECT_TRUE(walk_shallow(root + "/missing", 1, 2).empty());
}

}  // namespace
}  // namespace pt
