/*
 * Checks the file helpers that maintenance actions use to choose what they may touch: extension
 * matching, folder listing, age, size and a readability test. The tests build small trees in a
 * temporary home, with links, a pipe and a file without permissions among them. Much of it turns
 * on links, because listing does not enter them, size follows them, and the readability test
 * refuses them.
 */
#include "system_optimization/action_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

// A single leading dot marks a hidden name and not an extension, so ".plist" has none while
// "..plist" has one. "x." has an extension that is present but empty, which differs from having
// none. Case is kept as written.
TEST(ActionFilesTest, ExtensionIsTheTextAfterTheLastDot) {
  struct Case {
    const char* name;
    std::optional<std::string_view> ext;
  } cases[] = {
      {"a.db", "db"},
      {"c.DB", "DB"},
      {"d.db-wal", "db-wal"},
      {".plist", std::nullopt},
      {"..plist", "plist"},
      {"noext", std::nullopt},
      {"x.", ""},
      {"a.b.savedState", "savedState"},
  };
  for (const auto& c : cases) EXPECT_EQ(name_extension(c.name), c.ext) << c.name;
  EXPECT_TRUE(has_extension("/x/y.dir/a.db", "db"));
  // The last path component alone counts; a folder called y.db does not lend its extension to the
  // file inside.
  EXPECT_FALSE(has_extension("/x/y.db/a", "db"));
}

TEST(ActionFilesTest, WalkEntriesStaysBelowTheFolderAndOutOfLinks) {
  test::TempHome home;
  home.write("../outside/x.db", "o");
  std::string root = home.mkdir("Dock");
  home.write("Dock/a.db");
  home.write("Dock/sub/b.db");
  ASSERT_EQ(::symlink(path_join(home.root(), "outside").c_str(), home.path("Dock/link").c_str()),
            0);
  // The walk goes into sub but not through the link, so x.db outside is absent while the link
  // itself is listed. The starting folder is left out too. The results are sorted because
  // directory order is not fixed.
  auto entries = walk_entries(root);
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{home.path("Dock/a.db"), home.path("Dock/link"),
                                               home.path("Dock/sub"), home.path("Dock/sub/b.db")}));
  EXPECT_TRUE(walk_entries(home.path("missing")).empty());
  // The plain listing stays at one level: sub appears, sub/b.db does not.
  auto listed = listing_entries(root);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{home.path("Dock/a.db"), home.path("Dock/link"),
                                              home.path("Dock/sub")}));
}

TEST(ActionFilesTest, AgeInWholeDaysAndSizeFollowLinks) {
  test::TempHome home;
  home.write("f", "12345");
  home.age("f", 6.5);
  std::string f = home.path("f");
  auto now = std::chrono::system_clock::now();
  // 6.5 days count as 6, since part of a day is dropped.
  EXPECT_EQ(file_age_days(f, now), 6u);
  EXPECT_EQ(file_age_days(f, now - std::chrono::hours(24 * 7)), std::nullopt);  // in the future
  EXPECT_EQ(file_age_days(home.path("missing"), now), std::nullopt);
  ASSERT_EQ(::symlink(f.c_str(), home.path("l").c_str()), 0);
  // The size is that of the target, 5 bytes, and not the length of the link text.
  EXPECT_EQ(file_size_or_zero(home.path("l")), 5u);
  EXPECT_EQ(file_size_or_zero(home.path("missing")), 0u);
}

TEST(ActionFilesTest, OnlyReadableRegularFilesCanBeJudged) {
  test::TempHome home;
  std::string file = home.write("a.plist", "x");
  std::string folder = home.mkdir("b.plist");
  std::string link = home.path("c.plist");
  ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
  std::string fifo = home.path("d.plist");
  // Opening a pipe for reading blocks until a writer appears, so the test must decide by file type
  // or it would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  std::string unreadable = home.write("e.plist", "x");
  ::chmod(unreadable.c_str(), 0);
  EXPECT_TRUE(readable_regular_file(file));
  EXPECT_FALSE(readable_regular_file(folder));
  // The target is a readable file, yet the link is refused: the type is judged without following
  // it.
  EXPECT_FALSE(readable_regular_file(link));
  EXPECT_FALSE(readable_regular_file(fifo));
  EXPECT_FALSE(readable_regular_file(home.path("missing")));
  test::open_up_to_root(home.home());
  // Root can read a file whatever its permission bits say, so this check would give the wrong
  // answer in a test run by root. It is therefore made without privileges and its answer comes
  // back as text.
  auto answer = test::run_unprivileged(
      [&] { return std::string(readable_regular_file(unreadable) ? "yes" : "no"); });
  EXPECT_EQ(answer, "no");
}

}  // namespace
}  // namespace pt
