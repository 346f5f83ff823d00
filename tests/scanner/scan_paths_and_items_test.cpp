/*
 * Checks the path helpers and the building of clean items on small trees in a temporary home. The
 * path tests cover ordering, clipping to roots and the expansion of home-relative texts and
 * patterns. The item tests go from the facts gathered about a path, through the item made from
 * them, to the totals of a category holding such items. Names that are not valid UTF-8 and folders
 * that cannot be listed are covered as well.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "scanner/clean_item_builder.hpp"
#include "scanner/path_facts.hpp"
#include "scanner/scan_paths.hpp"
#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"

namespace pt {
namespace {

TEST(ScanPaths, PathOrderAndClipping) {
  // Paths are compared part by part, so a comes before a.b. A comparison of bytes would say the
  // opposite, as the dot sorts before the slash.
  EXPECT_TRUE(path_order_less("/a/b", "/a.b"));
  EXPECT_TRUE(path_order_less("/a", "/a/b"));
  EXPECT_FALSE(path_order_less("/a/", "/a"));
  EXPECT_TRUE(path_order_less("/a/..", "/a/-"));  // ".." sorts before names

  std::vector<std::string> roots{"/h/Library/Caches/pip", "/h/Documents", "/h/Library/Caches/",
                                 "/h/Library/Caches/Homebrew"};
  // A path at or above some roots gives those roots, sorted and without trailing slashes. Below a
  // root, as in the next check, it gives the path itself.
  EXPECT_EQ(clip_to_roots("/h/Library/Caches", roots),
            (std::vector<std::string>{"/h/Library/Caches", "/h/Library/Caches/Homebrew",
                                      "/h/Library/Caches/pip"}));
  EXPECT_EQ(clip_to_roots("/h/Documents/x", roots), std::vector<std::string>{"/h/Documents/x"});
  // Sharing leading letters with a root is not enough; the match has to end at a folder boundary.
  EXPECT_TRUE(clip_to_roots("/h/DocumentsOld", roots).empty());
  EXPECT_TRUE(clip_to_roots("/h/Documents", {}).empty());
}

TEST(ScanPaths, ExistingExpandedPaths) {
  test::TempHome home;
  home.mkdir("Downloads");
  // Blank texts and missing paths are dropped, while duplicates stay, in the order given.
  auto paths = existing_expanded_paths({"   ", "~/Downloads", "~/nope", "~/Downloads"});
  EXPECT_EQ(paths, (std::vector<std::string>{home.path("Downloads"), home.path("Downloads")}));
}

TEST(ScanPaths, ExpandHomePatterns) {
  test::TempHome home;
  home.write("Library/Application Support/Google/GoogleUpdater/a.old");
  home.write("Library/Application Support/Google/GoogleUpdater/.b.old");
  home.write("Library/Application Support/Google/GoogleUpdater/c.new");
  home.write(".gem/ruby/3.2.0/cache/x.gem");
  home.write(".gem/ruby/2.7.0/cache/y.gem");
  home.write(".gem/ruby/2.7.0/cache/notes.txt");
  home.write(".gem/specs/s");
  // The star matches within one path part and, unlike in a shell, also takes names with a leading
  // dot such as .b.old. A malformed pattern gives no results and does not spoil the others. The
  // results are sorted across all patterns, so .gem/specs comes before the Library files although
  // its pattern was given later.
  auto found = expand_home_patterns({".gem/ruby/*/cache/*.gem",
                                     "Library/Application Support/Google/GoogleUpdater/*.old",
                                     ".gem/specs", "missing/*", "bad/[abc"});
  EXPECT_EQ(found, (std::vector<std::string>{
                       home.path(".gem/ruby/2.7.0/cache/y.gem"),
                       home.path(".gem/ruby/3.2.0/cache/x.gem"),
                       home.path(".gem/specs"),
                       home.path("Library/Application Support/Google/GoogleUpdater/.b.old"),
                       home.path("Library/Application Support/Google/GoogleUpdater/a.old"),
                   }));
  EXPECT_TRUE(expand_home_patterns({"nothing/here*"}).empty());
}

TEST(CleanItems, NamesReasonsAndFacts) {
  test::TempHome home;
  home.write("Library/Caches/folder/b", "bb");
  home.write("Library/Caches/folder/a", "a");
  home.write("Library/Caches/folder/c");
  home.write("Library/Caches/folder/d");
  home.write("Library/Caches/folder/e");
  home.write("Library/Caches/folder/f");
  home.write("Library/Caches/folder/\xff-invalid");
  home.mkdir("empty");
  std::string bad = home.write("bad-\xfe");

  CleanItem dir = make_clean_item("system-cache", home.path("Library/Caches/folder"), 3,
                                  Safety::safe, true, "cache", std::nullopt);
  ASSERT_TRUE(dir.meta.has_value());
  EXPECT_EQ(dir.meta->child_count, 6u);  // the invalid name is not counted
  // At most five names, sorted, although b was created before a; f is counted but not shown.
  EXPECT_EQ(dir.meta->sample_children, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_TRUE(dir.meta->modified_at.has_value());
  EXPECT_TRUE(dir.meta->modified_at->ends_with("+00:00"));
  EXPECT_EQ(dir.reason, "低风险项目，通常可以重新生成。");
  EXPECT_FALSE(dir.stale);
  EXPECT_FALSE(dir.rule_id.has_value());

  // An empty folder has a count of zero, whereas a missing path has no count. The hidden flag
  // comes from the name, so .gone has it without existing.
  EXPECT_EQ(collect_path_facts(home.path("empty")).child_count, 0u);
  CleanItemMeta missing = collect_path_facts(home.path(".gone"));
  EXPECT_EQ(missing.file_type, FileKind::other);
  EXPECT_TRUE(missing.is_hidden);
  EXPECT_FALSE(missing.child_count.has_value());

  CleanItem odd =
      make_clean_item("large-files", bad, 1, Safety::careful, false, "large-file", std::nullopt);
  // With a name that is not UTF-8, the item's name equals the text after the prefix in its id,
  // where U+FFFD stands for the bad byte.
  EXPECT_EQ(odd.name, odd.id.substr(std::string("large-files:").size()));
  EXPECT_NE(odd.name.find("\xef\xbf\xbd"), std::string::npos);  // U+FFFD in the text

  // Safety is looked at first: careful and risky have their own texts even for a cache. For safe
  // items the kind decides, and the plain cache kind of dir above got the general text, unlike
  // app-cache.
  struct Case {
    Safety safety;
    const char* kind;
    const char* reason;
  } cases[] = {
      {Safety::careful, "cache", "可清理候选，清理前建议确认来源和用途。"},
      {Safety::risky, "cache", "可能包含用户数据，默认不建议直接清理。"},
      {Safety::safe, "app-cache", "缓存或临时数据，可由系统或应用按需重建。"},
      {Safety::safe, "zorv-preset", "缓存或临时数据，可由系统或应用按需重建。"},
      {Safety::safe, "dev-data", "低风险项目，通常可以重新生成。"},
  };
  for (const auto& c : cases) {
    CleanItem item = make_clean_item("x", home.path("empty"), 1, c.safety, false, c.kind, "App");
    EXPECT_EQ(item.reason, c.reason) << c.kind;
    EXPECT_EQ(item.source, c.kind);
    EXPECT_EQ(item.app, "App");
  }

  // Sizes 3 and 1 make 4, but dir alone is selected, hence 3.
  Category cat = make_category("c", "l", "i", "#000", Safety::safe, "s", {dir, odd});
  EXPECT_EQ(cat.count, 2u);
  EXPECT_EQ(cat.size, 4u);
  EXPECT_EQ(cat.total_size, 4u);
  EXPECT_EQ(cat.selected_size, 3u);
  // Changing an item does not touch the totals until they are recomputed. The largest 64-bit value
  // plus the 1 byte of odd would wrap round to 0.
  cat.items[0].size = ~0ull;
  recompute_category_totals(cat);
  EXPECT_EQ(cat.size, ~0ull);  // saturating
}

TEST(CleanItems, UnlistableFolderHasNoChildCount) {
  test::TempHome home;
  home.write("locked/x");
  ::chmod(home.path("locked").c_str(), 0);
  test::open_up_to_root(home.home());
  auto out = test::run_unprivileged([&] {
    CleanItemMeta m = collect_path_facts(home.path("locked"));
    return std::string(m.child_count ? "count" : "null") + "|" +
           std::to_string(m.sample_children.size()) + "|" +
           std::string(file_kind_text(m.file_type));
  });
  ASSERT_TRUE(out.has_value());
  // Reading a folder's type needs no permission on the folder itself, so it is still known. The
  // count is null and not 0, which would claim the folder is empty.
  EXPECT_EQ(*out, "null|0|directory");
}

}  // namespace
}  // namespace pt
