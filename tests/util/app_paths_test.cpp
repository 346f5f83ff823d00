/*
 * Runs the path helpers and the size text over tables of inputs and expected results, partly
 * against real entries on disk. Each test that needs files builds its own TempHome first, and
 * tilde, display and data-folder results are compared with the home folder it reports. Rows with a
 * NUL byte, invalid UTF-8 or a missing path check that odd input still gets a plain answer.
 */
#include "util/app_paths.hpp"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"

namespace pt {
namespace {

using test::TempHome;

TEST(PathSize, FilesAndCaps) {
  TempHome t;
  std::string file = t.write("f.bin", std::string(10, 'x'));
  std::string empty = t.mkdir("empty");
  // Equal sizes keep the capped case independent of the order in which the folder is read:
  // whichever file takes the second unit adds 100.
  t.write("three/a", std::string(100, 'a'));
  t.write("three/b", std::string(100, 'b'));
  t.write("three/c", std::string(100, 'c'));
  t.write("deep/sub/x", std::string(7, 'x'));
  t.write("deep/y", std::string(5, 'y'));
  symlink(file.c_str(), t.path("deep/link-to-file").c_str());
  symlink(t.path("three").c_str(), t.path("link-to-dir").c_str());
  symlink(file.c_str(), t.path("link-to-file").c_str());
  const std::uint64_t all = UINT64_MAX;
  struct Case {
    std::string path;
    std::uint64_t cap;
    std::uint64_t size;
  } cases[] = {
      {file, 0, 10},                    // a file ignores the cap
      {t.path("link-to-file"), 0, 10},  // a link to a file counts as the file
      {empty, 1, 0},                    // the root uses the only unit
      {t.path("three"), 2, 100},        // root + one file
      {t.path("three"), 0, 0},          // nothing walked
      {t.path("three"), all, 300},
      {t.path("deep"), all, 12},          // the inner link adds nothing
      {t.path("link-to-dir"), all, 300},  // a link given as the root is followed
      {t.path("missing"), all, 0},
      {std::string(file + std::string(1, '\0') + "x"), all, 0},
  };
  // The last row has a NUL in the middle. A system call would stop there and find f.bin with its
  // 10 bytes, so the 0 shows that the full length is judged.
  for (const auto& c : cases)
    EXPECT_EQ(path_size(c.path, c.cap), c.size) << c.path << " cap " << c.cap;
}

TEST(PathSize, UnreadableFolderUsesOneUnitAndAddsNothing) {
  // Permission bits do not hold root back, so the sum would be 1003 instead of 3.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TempHome t;
  t.write("tree/locked/big", std::string(1000, 'x'));
  t.write("tree/z", std::string(3, 'z'));
  chmod(t.path("tree/locked").c_str(), 0);
  EXPECT_EQ(path_size(t.path("tree"), UINT64_MAX), 3u);
}

// The same as a user who is refused the folder (the tests may run as root).
TEST(PathSize, UnreadableFolderUsesOneUnitAndAddsNothingForAnUnprivilegedUser) {
  TempHome t;
  t.write("tree/locked/big", std::string(1000, 'x'));
  t.write("tree/z", std::string(3, 'z'));
  test::open_up_to_root(t.path("tree/locked"));
  ASSERT_EQ(chmod(t.path("tree/locked").c_str(), 0), 0);
  auto size =
      test::run_unprivileged([&] { return std::to_string(path_size(t.path("tree"), UINT64_MAX)); });
  // Given back before the assertions, because a failed ASSERT returns at once and would leave the
  // folder closed.
  chmod(t.path("tree/locked").c_str(), 0700);
  ASSERT_TRUE(size);
  EXPECT_EQ(*size, "3");
}

TEST(ExpandTilde, Forms) {
  TempHome t;
  const std::string h = t.home();
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"~", h},
      {"~/Library", h + "/Library"},
      {"~/", h + "/"},
      {"~//etc", "/etc"},  // an absolute rest replaces the home folder
      {"~user/x", "~user/x"},
      {"~x", "~x"},
      {"a/~", "a/~"},
      {"", ""},
      {"/abs/~/x", "/abs/~/x"},
  };
  // Only a leading ~ that stands alone or comes right before a slash is replaced.
  for (const auto& c : cases) EXPECT_EQ(expand_tilde(c.in), c.out) << c.in;
}

TEST(DisplayPath, Forms) {
  TempHome t;
  const std::string h = t.home();
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {h, "~"},
      {h + "/", "~"},
      {h + "/f.txt", "~/f.txt"},
      {h + "//Library//Caches/", "~/Library/Caches"},
      {h + "x/f", h + "x/f"},  // a sibling named like the home folder is not under it
      {"/private/var/folders", "/private/var/folders"},
      {h + "/bad\xff", "~/bad\xEF\xBF\xBD"},
  };
  // Home is matched by whole components, repeated and trailing slashes are dropped, and the
  // invalid byte 0xff comes out as U+FFFD, which is EF BF BD in UTF-8.
  for (const auto& c : cases) EXPECT_EQ(display_path(c.in), c.out) << c.in;
}

TEST(PathExists, FollowsLinks) {
  TempHome t;
  std::string f = t.write("f");
  symlink(t.path("nowhere").c_str(), t.path("broken").c_str());
  EXPECT_TRUE(path_exists(f));
  EXPECT_TRUE(path_exists(t.home()));
  EXPECT_FALSE(path_exists(t.path("broken")));
  EXPECT_FALSE(path_exists(t.path("missing")));
  EXPECT_FALSE(path_exists(f + std::string(1, '\0')));
  EXPECT_FALSE(path_exists(f + "/under-a-file"));
}

TEST(AppData, FolderUnderHomeOnEveryPlatform) {
  TempHome t;
  EXPECT_EQ(app_data_dir().value(), t.home() + "/Library/Application Support/com.varlo.pellacor");
  EXPECT_EQ(app_data_file("logs/x.txt").value(),
            t.home() + "/Library/Application Support/com.varlo.pellacor/logs/x.txt");
  EXPECT_FALSE(path_exists(t.path("Library")));  // resolving creates nothing
}

TEST(AppData, EmptyHomeFallsBackToUserDatabase) {
  TempHome t;
  // HOME is set but empty here, not unset, and must still lead to the folder in the user's passwd
  // entry.
  setenv("HOME", "", 1);
  struct passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(home_dir().value(), pw->pw_dir);
  EXPECT_EQ(expand_tilde("~/x"), std::string(pw->pw_dir) + "/x");
}

// The unit is chosen before rounding: one byte below 1 GiB stays in MB and rounds up to 1024. Ties
// go to the even number, so 1.5 and 2.5 both give 2.
TEST(FormatSizeText, RoundsHalfToEven) {
  struct Case {
    std::uint64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 MB"},
      {1572864, "2 MB"},  // 1.5 MiB
      {2621440, "2 MB"},  // 2.5 MiB
      {1073741823, "1024 MB"},
      {1073741824, "1.0 GB"},
      {1610612736, "1.5 GB"},
      {UINT64_MAX, "17179869184.0 GB"},
  };
  for (const auto& c : cases) EXPECT_EQ(format_size_text(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace pt
