/*
 * Checks that a link is removed only while its path still names the very entry that was identified
 * before. The caller takes the entry's identity first and hands it over with the path; the answer
 * is success or an error whose kind separates a changed target from a failed removal. After each
 * attempt the tests also look at what must have stayed.
 */
#include "removal/link_remover.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/removal_checks.hpp"
#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using Kind = RemovalError::Kind;

// Looks at the entry itself: symlink_status does not follow a link, so a dangling link counts as
// present, where fs::exists on the path alone would say it is not.
bool present(const std::string& path) {
  return fs::exists(fs::symlink_status(path));
}

TEST(RemoveCheckedLink, RemovesTheLinkAndNeverItsTarget) {
  test::TempHome home;
  const std::string file = home.write("keep/file.txt", "keep me");
  home.write("keep/dir/inner.txt", "and me");
  const struct {
    std::string link;
    std::string target;
  } cases[] = {
      {home.path("links/to-file"), file},
      {home.path("links/to-dir"), home.path("keep/dir")},
      {home.path("links/dangling"), home.path("keep/gone")},
      {home.path("links/relative"), "../keep/dir"},
  };
  home.mkdir("links");
  for (const auto& c : cases) {
    // Neither a missing target nor a relative one matters to the removal. A relative target is
    // taken from the link's own folder, so ../keep/dir in links leads to keep/dir.
    fs::create_symlink(c.target, c.link);
    auto r = remove_checked_link(c.link, test::entry_identity(c.link));
    ASSERT_TRUE(r) << c.link << ": " << r.error().text;
    EXPECT_FALSE(present(c.link)) << c.link;
  }
  EXPECT_TRUE(fs::is_regular_file(file));
  EXPECT_TRUE(fs::is_regular_file(home.path("keep/dir/inner.txt")));
}

TEST(RemoveCheckedLink, RemovesNothingOnceThePathNamesSomethingElse) {
  test::TempHome home;
  const std::string file = home.write("d/file.txt", "x");
  const std::string folder = home.mkdir("d/folder");
  fs::create_symlink(file, home.path("d/link"));
  // Must be taken before the link is replaced, since it stands for the old entry in the cases
  // below.
  const FileIdentity old_link = test::entry_identity(home.path("d/link"));
  // The checked link was replaced by another link to the same place.
  fs::remove(home.path("d/link"));
  // A file system may give a freed inode number to the next entry created. Making the spare first
  // lets it take that number, so the new d/link is less likely to share it with the old one.
  fs::create_symlink(home.path("d/folder"), home.path("d/spare"));
  fs::create_symlink(file, home.path("d/link"));
  fs::create_symlink(home.path("d"), home.path("via"));

  // The file and folder cases pass their own current identity, so it is the type of the object
  // that refuses them. Likewise via/link carries the right identity and is stopped by the link
  // among its parents.
  const test::ChangedCase cases[] = {
      {"a file, not a link", file, test::entry_identity(file), "the path now names another object"},
      {"a folder, not a link", folder, test::entry_identity(folder),
       "the path now names another object"},
      {"a replaced link", home.path("d/link"), old_link, "the path now names another object"},
      {"a link on the way", home.path("via/link"), test::entry_identity(home.path("d/link")),
       "Not a directory (os error 20)"},
      {"gone", home.path("d/missing"), old_link, "No such file or directory (os error 2)"},
      {"not canonical", home.path("d/../d/link"), test::entry_identity(home.path("d/link")),
       "not a canonical path"},
  };
  for (const auto& c : cases)
    test::expect_target_changed(remove_checked_link(c.path, c.expected), c);
  for (const char* p : {"d/file.txt", "d/folder", "d/link", "d/spare", "via"})
    EXPECT_TRUE(present(home.path(p))) << p;
}

// As a user who may not write the link's folder (the tests may run as root).
TEST(RemoveCheckedLink, AFolderThatMayNotBeWrittenKeepsTheLink) {
  test::TempHome home;
  const std::string folder = home.mkdir("locked");
  const std::string link = folder + "/link";
  fs::create_symlink("/nowhere", link);
  test::open_up_to_root(folder);
  // Mode 0555 allows reading and searching but not writing, and removing an entry needs write
  // permission on its folder, not on the entry.
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const FileIdentity id = test::entry_identity(link);
  auto answer = test::run_unprivileged([&] {
    auto r = remove_checked_link(link, id);
    if (r) return std::string("removed");
    // The child's answer is one string, so the kind is appended to it: a refused permission must
    // count as failed, not as a changed target.
    return r.error().text + (r.error().kind == Kind::Failed ? " (failed)" : " (changed)");
  });
  ::chmod(folder.c_str(), 0755);
  // The mode is restored before this check because a failed ASSERT leaves the test at once.
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "Permission denied (os error 13) (failed)");
  EXPECT_TRUE(present(link));
}

}  // namespace
}  // namespace pt
