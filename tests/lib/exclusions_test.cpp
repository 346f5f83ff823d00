/*
 * Pins down when the user's exclusions cover an item: paths are compared by whole components,
 * application names by substring. Two tables check the matchers on their own, then
 * is_item_excluded is checked for combining both lists from Prefs. A leading `~/` stands for the
 * temporary home, so that home has to exist before such entries are compared.
 */
#include "lib/exclusions.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "lib/prefs.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

TEST(ExclusionsTest, PathsCompareByWholeComponents) {
  test::TempHome home;
  home.mkdir("real/f");
  home.mkdir("Downloads");
  // With l linking to real, the item h/l/f also has the canonical form h/real/f, and either form
  // may match. Entries are only trimmed and expanded, so `~/real` covers h/l/f while `~/l` does
  // not cover h/real/f.
  ASSERT_EQ(::symlink(home.path("real").c_str(), home.path("l").c_str()), 0);
  const std::string h = home.home();
  struct Case {
    std::vector<std::string> entries;
    std::string path;
    bool excluded;
  } cases[] = {
      {{"~/Downloads"}, h + "/Downloads/big.iso", true},
      {{"~/Downloads"}, h + "/Downloads", true},
      {{"~/Downloads"}, h + "/DownloadsOld", false},
      {{"~/Downloads/"}, h + "/Downloads/x", true},
      {{"~/Downloads//"}, h + "/Downloads", true},
      {{" ~/Music\u3000"}, h + "/Music/x", true},
      {{"   ", ""}, h + "/anything", false},
      {{"Downloads"}, h + "/Downloads", false},  // relative never matches absolute
      {{"/a//b/"}, "/a/b/c", true},
      {{"/a/b"}, "/a/bc", false},
      {{"/a/bc"}, "/a/b", false},
      {{"/a/b"}, "/a/b/", true},
      {{"/a/b/c"}, "/a/b", false},
      {{"/a/x/../b"}, "/a/b", false},    // ".." is not resolved
      {{"~user/x"}, "~user/x/y", true},  // not expanded; same written text still compares
      {{"~user/x"}, h + "/x", false},
      {{"/nope", "~/real"}, h + "/l/f", true},  // the item's canonical form matches
      {{"~/l"}, h + "/real/f", false},          // entries are not resolved
      {{"~/l"}, h + "/l/f", true},
      {{"~/gone"}, h + "/gone/x", true},  // missing path: its written form
      {{}, "/a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " against " + (c.entries.empty() ? "(none)" : c.entries[0]));
    EXPECT_EQ(path_in_excluded_paths(c.path, c.entries), c.excluded);
  }
}

TEST(ExclusionsTest, AppNamesAreTrimmedLowerCasedAndMatchedAsSubstrings) {
  // A trailing `.app` is dropped before lower-casing, so only that exact spelling goes. `Tool.APP`
  // becomes `tool.app`, which is not found in `tool`, the prepared form of both `Tool` and
  // `Tool.app`. Repeated endings all go: `x.app.app` becomes `x`.
  struct Case {
    std::vector<std::string> entries;
    std::string name;
    // A match in either name is enough: `code` is not in `Runner` but is in `com.example.vscode`.
    std::optional<std::string> second;
    bool excluded;
  } cases[] = {
      {{"Studio.app"}, "Studio", std::nullopt, true},
      {{"studio"}, "Studio.app", std::nullopt, true},
      {{"studio"}, "Photo Studio Pro", std::nullopt, true},
      {{"code"}, "Runner", "com.example.vscode", true},
      {{"code"}, "Code Runner", std::nullopt, true},
      {{"Tool.APP"}, "Tool", std::nullopt, false},
      {{"Tool.APP"}, "Tool.app", std::nullopt, false},
      {{"Tool.APP"}, "Tool.APP", std::nullopt, true},
      {{"x.app.app"}, "X", std::nullopt, true},
      {{"ÉCLAIR"}, "éclair", std::nullopt, true},
      {{"\u3000Music\u3000"}, "Music", std::nullopt, true},
      {{".app", "  "}, "Anything", std::nullopt, false},  // empty after preparing: skipped
      {{"tool.app"}, "Other", "my.tool.app.id", true},    // the entry becomes "tool"
      {{}, "Studio", "studio", false},
      {{"studio"}, "", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(app_in_excluded_apps(c.name, c.second, c.entries), c.excluded);
  }
}

TEST(ExclusionsTest, ItemsByPathThenByApp) {
  test::TempHome home;
  Prefs prefs = default_prefs();
  // Both lists are replaced, so the default exclusions play no part in the results.
  prefs.excludedPaths = {"~/Downloads"};
  prefs.excludedApps = {"studio"};
  EXPECT_TRUE(is_item_excluded("~/Downloads/a.iso", std::nullopt, prefs));
  EXPECT_FALSE(is_item_excluded("~/DownloadsOld/a.iso", std::nullopt, prefs));
  // This path is under no excluded folder; the application name alone decides, as the next two
  // calls show by leaving it out or changing it.
  EXPECT_TRUE(is_item_excluded("~/Library/Caches/x", "Photo Studio Pro", prefs));
  EXPECT_FALSE(is_item_excluded("~/Library/Caches/x", std::nullopt, prefs));
  EXPECT_FALSE(is_item_excluded("~/Library/Caches/x", "Other", prefs));
}

}  // namespace
}  // namespace pt
