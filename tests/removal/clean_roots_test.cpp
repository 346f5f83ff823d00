/*
 * Builds the clean roots from HOME and a system prefix inside the temporary folder, then asks two
 * kinds of question about paths. Whether a path may be a place to clean is the wider one, and a
 * root itself counts. Whether it may be removed is narrower: it must lie strictly below a root.
 * The roots depend on HOME and on links at the moment clean_roots is called, so each test sets
 * those up first.
 */
#include "removal/clean_roots.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_home.hpp"

namespace pt {
namespace {

TEST(CleanRoots, AllowedRootIncludesTheRootsThemselvesByComponents) {
  test::TempHome home;
  SystemRoots sys(home.root() + "/sys");
  std::string folders = home.root() + "/sys/private/var/folders";
  struct Case {
    std::string path;
    bool allowed;
  } cases[] = {
      {home.home(), true},
      {home.home() + "/", true},
      {home.path("a/b"), true},
      {home.home() + "x/a", false},  // text prefix only
      {home.root(), false},
      {folders, true},
      {folders + "/zz/T/x", true},
      {home.root() + "/sys/private/var/foldersx", false},
      {"/private/var/folders/x", false},  // the real one is not the configured root
      {"/etc/passwd", false},
  };
  CleanRoots roots = clean_roots(sys);
  for (const auto& c : cases) EXPECT_EQ(is_allowed_clean_root(c.path, roots), c.allowed) << c.path;
}

TEST(CleanRoots, RemovalNeedsAPathStrictlyBelowACanonicalRoot) {
  test::TempHome home;
  home.mkdir("c");
  std::string folders = home.root() + "/sys/private/var/folders";
  std::filesystem::create_directories(folders + "/zz");
  CleanRoots roots = clean_roots(SystemRoots(home.root() + "/sys"));
  EXPECT_FALSE(is_strictly_inside_clean_root(home.home(), roots));
  EXPECT_TRUE(is_strictly_inside_clean_root(home.path("c"), roots));
  EXPECT_FALSE(is_strictly_inside_clean_root(folders, roots));
  EXPECT_TRUE(is_strictly_inside_clean_root(folders + "/zz", roots));
  EXPECT_TRUE(is_strictly_inside_home(home.path("c"), roots));
  // The temporary folder is a clean root outside home, so the same path passes the general test
  // and fails this one.
  EXPECT_FALSE(is_strictly_inside_home(folders + "/zz", roots));
  EXPECT_FALSE(is_strictly_inside_home(home.home(), roots));
}

TEST(CleanRoots, HomeReachedThroughALinkStillWorks) {
  test::TempHome home;
  home.mkdir("c");
  std::string link = home.root() + "/home-link";
  ASSERT_EQ(::symlink(home.home().c_str(), link.c_str()), 0);
  // From here the same folder has two spellings, one through the link and one resolved, and paths
  // written either way must count as below home.
  setenv("HOME", link.c_str(), 1);
  CleanRoots roots = clean_roots(SystemRoots(home.root() + "/sys"));
  ASSERT_TRUE(roots.home);
  EXPECT_TRUE(is_allowed_clean_root(link + "/c", roots));
  EXPECT_TRUE(is_allowed_clean_root(home.path("c"), roots));
  EXPECT_TRUE(is_strictly_inside_home(home.path("c"), roots));
}

TEST(CleanRoots, AnInvalidHomeAllowsOnlyTheTemporaryFolders) {
  test::TempHome home;
  // With "/" as home, every absolute path would lie below a root. The home is dropped altogether
  // instead, while the temporary root stays in force.
  setenv("HOME", "/", 1);
  CleanRoots roots = clean_roots(SystemRoots(home.root() + "/sys"));
  EXPECT_FALSE(roots.home);
  EXPECT_FALSE(is_allowed_clean_root("/etc/passwd", roots));
  EXPECT_FALSE(is_allowed_clean_root(home.path("c"), roots));
  EXPECT_TRUE(is_allowed_clean_root(home.root() + "/sys/private/var/folders/x", roots));
}

TEST(CleanRoots, ATemporaryRootThatResolvesToTheRootAllowsNothing) {
  test::TempHome home;
  std::filesystem::create_directories(home.root() + "/sys/private/var");
  std::string folders = home.root() + "/sys/private/var/folders";
  // Taken at face value, this root would resolve to "/" and put /etc/passwd below it, so the
  // refusals must come from looking at where the root leads.
  ASSERT_EQ(::symlink("/", folders.c_str()), 0);
  CleanRoots roots = clean_roots(SystemRoots(home.root() + "/sys"));
  EXPECT_FALSE(is_allowed_clean_root("/etc/passwd", roots));
  EXPECT_FALSE(is_strictly_inside_clean_root("/etc/passwd", roots));
}

}  // namespace
}  // namespace pt
