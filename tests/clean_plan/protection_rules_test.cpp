/*
 * Checks which paths the protection rules keep from being cleaned, mostly against a temporary home
 * folder that each test fills itself. User entries reach is_protected_by_rules through
 * with_entries, while the glob matcher is tried on plain strings without touching the disk. Files
 * are created before the question is asked, because the answer can depend on a link's target or on
 * whether a folder holds anything. The last test sets this check beside is_protected_at_removal,
 * which also counts entries that lead to the item through a link.
 */
#include "clean_plan/protection_rules.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "lib/prefs.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Replaces both lists instead of adding to them, so a whitelist that is left out becomes empty
// whatever default_prefs holds.
Prefs with_entries(std::vector<std::string> excluded, std::vector<std::string> whitelist = {}) {
  Prefs prefs = default_prefs();
  prefs.excludedPaths = std::move(excluded);
  prefs.cleanWhitelistPaths = std::move(whitelist);
  return prefs;
}

TEST(ProtectionRules, TableOfPaths) {
  test::TempHome home;
  home.write(".cache/huggingface/hub/x", "x");
  home.write(".m2/repository/a/b.jar", "x");
  home.mkdir(".m2/empty-repository");
  home.write("Library/Caches/com.apple.finder/f", "x");
  // Shares its beginning with the protected folder above; a plain prefix comparison would protect
  // it by mistake.
  home.write("Library/Caches/com.apple.finderx/f", "x");
  home.write("Library/Caches/jetbrains/f", "x");
  home.write(".ollama/models/blobs/m", "x");
  fs::create_symlink(home.path(".ollama/models/blobs"), home.path("models-link"));
  home.write("Music/song", "x");
  home.write("[old]/f", "x");
  home.write("x[/f", "x");

  // Paths are relative to the temporary home, the same folder that ~ stands for in the entries.
  // The rows also fix how entries are read: " ~/Music " works once its blanks are trimmed, an
  // entry of blanks alone protects nothing, and "~/Mus" does not reach Music/song because an entry
  // must end at a folder boundary.
  struct Case {
    std::string relative;
    std::vector<std::string> excluded;
    std::vector<std::string> whitelist;
    bool protected_;
  } cases[] = {
      {".cache/huggingface", {}, {}, true},
      {".cache/huggingface/hub/x", {}, {}, true},
      {".m2/repository/a", {}, {}, true},
      {"Library/Caches/com.apple.finder", {}, {}, true},
      {"Library/Caches/com.apple.finder/f", {}, {}, true},
      {"models-link", {}, {}, true},  // through its canonical form
      {"Music/song", {"~"}, {}, true},
      {"Music/song", {}, {" ~/Music "}, true},
      {"[old]", {"~/[old]"}, {}, true},  // a glob-looking entry protects literally too
      {"[old]/f", {}, {"~/[old]"}, true},
      {"Library/Caches/com.apple.finderx", {}, {}, false},
      {"Library/Caches/jetbrains", {}, {}, false},  // case differs from the pattern
      {"Music/song", {"   "}, {}, false},
      {"x[/f", {"~/x["}, {}, true},  // unclosed class: no glob, but literally it is this
      {"Music/song", {"~/x["}, {}, false},
      {"Music/song", {"~/Mus"}, {}, false},
      // Glob-looking user entries also protect literally, so their folder counts.
      {".m2/empty-repository", {"~/.m2/empty-repository/*"}, {}, true},
  };
  for (const auto& c : cases) {
    // Each row gets its own prefs, so entries from one row cannot protect the path of another.
    EXPECT_EQ(is_protected_by_rules(home.path(c.relative), with_entries(c.excluded, c.whitelist)),
              c.protected_)
        << c.relative;
  }
}

TEST(ProtectionRules, GlobMatchingRules) {
  // The star runs across slashes, so one pattern covers everything below the folder as well.
  EXPECT_TRUE(glob_matches_path("/h/.cache/huggingface*", "/h/.cache/huggingface/hub/models/x"));
  // A leading dot gets no special treatment, unlike in a shell.
  EXPECT_TRUE(glob_matches_path("/h/*", "/h/.hidden"));
  EXPECT_TRUE(glob_matches_path("/h/a?c", "/h/a/c"));
  EXPECT_TRUE(glob_matches_path("/h/[a-c]x", "/h/bx"));
  EXPECT_FALSE(glob_matches_path("/h/[!a-c]x", "/h/bx"));
  EXPECT_FALSE(glob_matches_path("/h/A*", "/h/a"));
  // An unclosed class makes the pattern match nothing, not even its own text. The table's x[ row
  // is protected by the literal comparison instead.
  EXPECT_FALSE(glob_matches_path("/h/x[", "/h/x["));
  // Two stars are accepted only as a whole path component; inside a name they spoil the pattern,
  // although ab would fit if each star matched nothing.
  EXPECT_FALSE(glob_matches_path("/h/a**b", "/h/ab"));
  EXPECT_TRUE(glob_matches_path("/h/**/x", "/h/a/b/x"));
  // Matching is by code point: a byte that is not UTF-8 reads as U+FFFD on either side.
  EXPECT_TRUE(glob_matches_path("/h/\xFF*", "/h/\xEF\xBF\xBDx"));
  EXPECT_TRUE(glob_matches_path("/h/\xEF\xBF\xBD*", "/h/\xFFx"));
  EXPECT_TRUE(glob_matches_path("/h/\xEF\xBF\xBD", "/h/\xFF"));
  EXPECT_FALSE(glob_matches_path("/h/\xFF*", "/g/\xFFx"));
  // The text before the star must be present in full: here the path ends after a, with b still to
  // be matched.
  EXPECT_FALSE(glob_matches_path("/h/ab*", "/h/a"));
}

// A folder that holds protected data is itself protected: removing it would remove
// the data too.
TEST(ProtectionRules, AFolderHoldingProtectedDataIsProtected) {
  test::TempHome home;
  home.write("Library/Caches/tealdeer/tldr-pages/p.md", "x");
  home.write("Library/Caches/other-tldr/cache/p.md", "x");
  home.write("Library/Caches/pypoetry/virtualenvs-abc/x", "x");
  home.write("Library/Caches/pypoetry2/cache/x", "x");
  home.write("Library/Caches/com.nssurge.surge-mac/rules", "x");
  home.mkdir("Library/Caches/com.nssurge.surge-mac-empty");
  home.write("Library/Caches/Foo/keep/x", "x");
  home.write(".m2/repository/a/b.jar", "x");
  // The only user entry names a child of Foo, so Foo is protected just for what lies inside it.
  // The tealdeer, pypoetry and .m2 rows rest on built-in rules.
  Prefs prefs = with_entries({"~/Library/Caches/Foo/keep"});
  struct Case {
    std::string relative;
    bool protected_;
  } cases[] = {
      {"Library/Caches/tealdeer", true},
      {"Library/Caches/other-tldr", false},
      {"Library/Caches/pypoetry", true},
      {"Library/Caches/pypoetry2", false},
      {"Library/Caches/com.nssurge.surge-mac", true},
      {"Library/Caches/Foo", true},
      {"Library/Caches", true},
      {".m2/repository", true},  // holds protected entries
      {".m2", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(is_protected_by_rules(home.path(c.relative), prefs), c.protected_) << c.relative;
}

TEST(ProtectionRules, AnEmptyFolderOfABuiltInGlobIsNotProtected) {
  test::TempHome home;
  home.mkdir(".m2/repository");
  // The same path is asked about before and after one file appears, so the answer has to come from
  // the disk each time and not from an earlier result.
  EXPECT_FALSE(is_protected_by_rules(home.path(".m2/repository"), default_prefs()));
  home.write(".m2/repository/a", "x");
  EXPECT_TRUE(is_protected_by_rules(home.path(".m2/repository"), default_prefs()));
}

TEST(ProtectionRules, TheProgramsOwnDataFolderIsProtected) {
  test::TempHome home;
  home.write("Library/Application Support/com.varlo.pellacor/prefs.json", "{}");
  home.write("Library/Application Support/com.varlo.pellacorx/f", "x");
  Prefs prefs = default_prefs();
  EXPECT_TRUE(is_protected_by_rules(
      home.path("Library/Application Support/com.varlo.pellacor/prefs.json"), prefs));
  EXPECT_TRUE(
      is_protected_by_rules(home.path("Library/Application Support/com.varlo.pellacor"), prefs));
  // The parent counts too, since removing it would take the data folder along.
  EXPECT_TRUE(is_protected_by_rules(home.path("Library/Application Support"), prefs));
  EXPECT_FALSE(
      is_protected_by_rules(home.path("Library/Application Support/com.varlo.pellacorx"), prefs));
}

TEST(ProtectionRules, AtRemovalEntriesWrittenThroughALinkCount) {
  test::TempHome home;
  home.write("real/cache/item/f", "x");
  fs::create_symlink(home.path("real/cache"), home.path("alias"));
  std::string item = home.path("real/cache/item");
  Prefs prefs = with_entries({}, {"~/alias/item"});
  EXPECT_FALSE(is_protected_by_rules(item, prefs));  // the text names another path
  // Resolving the link turns ~/alias/item into real/cache/item, which is the item itself.
  EXPECT_TRUE(is_protected_at_removal(item, item, prefs));
  // Following the link must not widen the entry: this one leads to a sibling, real/cache/other.
  EXPECT_FALSE(is_protected_at_removal(item, item, with_entries({"~/alias/other"})));
}

}  // namespace
}  // namespace pt
