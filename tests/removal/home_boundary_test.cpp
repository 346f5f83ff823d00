/*
 * Pins down which folders may serve as home: an existing folder given by an absolute path that is
 * not the root or within a system folder, even through a link. An accepted home keeps the path as
 * given next to its resolved form. The last test puts the same question to the HOME variable.
 */
#include "removal/home_boundary.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/temp_home.hpp"

namespace pt {
namespace {

TEST(HomeBoundary, RefusesHomesThatWouldCoverTheSystem) {
  test::TempHome home;
  // A real file, so its case is refused for not being a folder rather than for being missing.
  std::string file = home.write("a-file", "x");
  struct Case {
    std::optional<std::string> home;
    const char* why;
  } cases[] = {
      {std::nullopt, "no home"},
      {"", "empty"},
      {"/", "root"},
      {"//", "root written twice"},
      {"home/user", "relative"},
      {"./", "relative dot"},
      {"/usr", "system folder"},
      {"/usr/share", "under a system folder"},
      {"/etc/", "system folder with slash"},
      {"/var/tmp", "under /var"},
      {home.path("missing"), "does not exist"},
      {file, "not a folder"},
      {home.home() + "/../home", "dot-dot"},
  };
  for (const auto& c : cases) EXPECT_FALSE(validate_home(c.home)) << c.why;
}

TEST(HomeBoundary, AcceptsARealFolderAndResolvesItsLinks) {
  test::TempHome home;
  // The trailing slash is dropped from path, but links in it are kept: further down, path stays
  // the link and only canonical names the real folder.
  auto plain = validate_home(home.home() + "/");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->path, home.home());
  EXPECT_EQ(plain->canonical, home.home());

  std::string link = home.root() + "/home-link";
  ASSERT_EQ(::symlink(home.home().c_str(), link.c_str()), 0);
  auto linked = validate_home(link);
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->path, link);
  EXPECT_EQ(linked->canonical, home.home());
}

TEST(HomeBoundary, RefusesALinkThatLeadsToTheRootOrASystemFolder) {
  test::TempHome home;
  std::string to_root = home.root() + "/to-root";
  std::string to_usr = home.root() + "/to-usr";
  ASSERT_EQ(::symlink("/", to_root.c_str()), 0);
  ASSERT_EQ(::symlink("/usr", to_usr.c_str()), 0);
  // As text both paths lie in the temporary folder, so only their resolved targets can give them
  // away.
  EXPECT_FALSE(validate_home(to_root));
  EXPECT_FALSE(validate_home(to_usr));
}

TEST(HomeBoundary, FollowsTheEnvironment) {
  test::TempHome home;
  ASSERT_TRUE(validated_home());
  // HOME is read again on each call, so the earlier success does not carry over.
  setenv("HOME", "/", 1);
  EXPECT_FALSE(validated_home());
  setenv("HOME", "relative", 1);
  EXPECT_FALSE(validated_home());
}

}  // namespace
}  // namespace pt
