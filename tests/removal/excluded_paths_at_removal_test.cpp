#include "removal/excluded_paths_at_removal.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

TEST(ExcludedPathsAtRemoval, AnEntryInsideTheItemProtectsTheItem) {
  test::TempHome home;
  home.write("Library/Caches/Foo/keep/x", "x");
  std::string item = home.path("Library/Caches/Foo");
  struct Case {
    std::vector<std::string> entries;
    bool excluded;
  } cases[] = {
      {{"~/Library/Caches/Foo/keep"}, true},
      {{" ~/Library/Caches/Foo/keep/x "}, true},
      {{"~/Library/Caches/Foo/not-there-yet"}, true},  // text alone suffices
      {{"~/Library/Caches/Foo"}, false},               // equal: the display test's job
      {{"~/Library/Caches/Foobar/x"}, false},
      {{"Library/Caches/Foo/keep"}, false},  // relative entries match nothing
      {{"   "}, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(excluded_path_inside(item, item, c.entries), c.excluded) << c.entries[0];
}

TEST(ExcludedPathsAtRemoval, EntriesThroughLinksMatchByIdentity) {
  test::TempHome home;
  home.write("real/cache/item/f", "f");
  home.write("real/cache/item/sub/g", "g");
  fs::create_symlink(home.path("real/cache"), home.path("alias"));
  std::string item = home.path("real/cache/item");
  // The entry names the item's folder through a link: the text test misses it.
  EXPECT_TRUE(excluded_by_identity(item, {"~/alias"}));
  EXPECT_TRUE(excluded_by_identity(item, {"~/alias/item"}));
  // The entry names something inside the item through a link.
  EXPECT_TRUE(excluded_by_identity(item, {"~/alias/item/sub"}));
  EXPECT_FALSE(excluded_by_identity(item, {"~/real/other", "~/missing"}));
  EXPECT_FALSE(excluded_by_identity(home.path("real/cache/item/f"), {"~/alias/item/sub"}));
}

}  // namespace
}  // namespace pt
