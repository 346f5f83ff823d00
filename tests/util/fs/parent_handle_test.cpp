/*
 * Checks open_checked_entry, which takes a path and the identity recorded for it earlier, and
 * returns the open parent folder, the last name and the facts of both, or an error. The tests
 * cover entries that are still the same, paths or identities that no longer fit, and folders with
 * restricted permissions. The last group separates a refused permission, reported as a failure,
 * from a changed target.
 */
#include "util/fs/parent_handle.hpp"

#include <fcntl.h>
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

TEST(OpenCheckedEntry, ReachesTheCheckedObjectAndItsFolder) {
  test::TempHome home;
  const std::string file = home.write("a/b/file.txt", "x");
  const std::string folder = home.mkdir("a/b/sub");
  // Doubled and trailing slashes are accepted and leave the name as plain "sub", while the "." and
  // ".." components in the next test are refused.
  const std::pair<std::string, std::string> cases[] = {
      {file, "file.txt"}, {folder, "sub"}, {home.path("a//b/sub/"), "sub"}};
  for (const auto& [path, name] : cases) {
    auto handle = open_checked_entry(path, test::entry_identity(path));
    ASSERT_TRUE(handle) << path << ": " << handle.error().text;
    EXPECT_EQ(handle->name, name) << path;
    EXPECT_EQ(handle->dir_facts.id, test::entry_identity(home.path("a/b")));
    EXPECT_TRUE(handle->dir_facts.is_dir());
    EXPECT_EQ(handle->entry.id, test::entry_identity(path));
    // The descriptor is the parent folder itself.
    struct stat st {};
    // A bare name is found only if the descriptor is really a/b. Links are not followed, so the
    // inode compared is that of the entry itself.
    ASSERT_EQ(::fstatat(handle->dir.get(), handle->name.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(st.st_ino, test::entry_identity(path).ino);
  }
}

TEST(OpenCheckedEntry, EveryChangeAfterTheCheckIsTargetChanged) {
  test::TempHome home;
  const std::string file = home.write("a/b/file.txt", "x");
  const FileIdentity checked = test::entry_identity(file);
  home.mkdir("real/b");
  home.write("real/b/file.txt", "other");
  home.write("plain", "");
  fs::create_symlink(home.path("a/b/file.txt"), home.path("a/b/link"));
  // Going through this link reaches the very file that was checked, with a matching identity, so
  // that case can only be refused for the link on the way.
  fs::create_symlink(home.path("a"), home.path("via"));
  // Paired below with the unchanged path of file: the path still opens, and the identity is all
  // that differs.
  const FileIdentity other = test::entry_identity(home.path("plain"));

  const test::ChangedCase cases[] = {
      {"a relative path", "a/b/file.txt", checked, "not an absolute path"},
      {"an empty path", "", checked, "not an absolute path"},
      {"the root", "/", checked, "the root folder"},
      {"slashes only", "///", checked, "the root folder"},
      {"a dot", home.path("a/./b/file.txt"), checked, "not a canonical path"},
      {"a dot-dot", home.path("a/b/../b/file.txt"), checked, "not a canonical path"},
      {"a NUL byte", file + std::string(1, '\0') + "x", checked, "not an absolute path"},
      {"a link on the way", home.path("via/b/file.txt"), checked, "Not a directory (os error 20)"},
      {"a file on the way", home.path("plain/file.txt"), checked, "Not a directory (os error 20)"},
      {"a missing folder", home.path("gone/file.txt"), checked,
       "No such file or directory (os error 2)"},
      {"a missing entry", home.path("a/b/gone"), checked, "No such file or directory (os error 2)"},
      {"the entry is a link", home.path("a/b/link"), test::entry_identity(home.path("a/b/link")),
       "the path is now a link"},
      {"another object", file, other, "the path now names another object"},
  };
  for (const auto& c : cases)
    test::expect_target_changed(open_checked_entry(c.path, c.expected), c);
}

// Run as a user who may search but not list the folders on the way, and as one who
// may not even search one of them (the tests may run as root).
TEST(OpenCheckedEntry, NeedsSearchPermissionOnlyAndReportsARefusalAsAFailure) {
  test::TempHome home;
  const std::string file = home.write("a/closed/file.txt", "x");
  const std::string other = home.write("b/searchable/file.txt", "x");
  test::open_up_to_root(home.path("a/closed"));
  test::open_up_to_root(home.path("b/searchable"));
  // Set after open_up_to_root, so these modes are the ones in force. For other users, 0700 grants
  // nothing and 0711 grants search without listing.
  ASSERT_EQ(::chmod(home.path("a/closed").c_str(), 0700), 0);
  ASSERT_EQ(::chmod(home.path("b/searchable").c_str(), 0711), 0);
  if (::geteuid() != 0) {
    // Without root the folder's owner is this user: take the permission away from it.
    ASSERT_EQ(::chmod(home.path("a/closed").c_str(), 0000), 0);
    ASSERT_EQ(::chmod(home.path("b/searchable").c_str(), 0111), 0);
  }
  const FileIdentity closed_id = test::entry_identity(file);
  const FileIdentity searchable_id = test::entry_identity(other);
  // Both attempts are reported in one string, which is all that comes back from the unprivileged
  // run.
  auto answer = test::run_unprivileged([&] {
    auto refused = open_checked_entry(file, closed_id);
    auto reached = open_checked_entry(other, searchable_id);
    std::string out = refused ? std::string("reached") : refused.error().text;
    // error() may only be read when there is no value, so refused is tested first. A refusal of
    // kind Failed adds "(failed)", and another kind adds "(changed)".
    out += refused || refused.error().kind == Kind::Failed ? " (failed)" : " (changed)";
    out += reached ? std::string(" / reached") : " / " + reached.error().text;
    return out;
  });
  ::chmod(home.path("a/closed").c_str(), 0700);
  ::chmod(home.path("b/searchable").c_str(), 0700);
  // Checked only after the modes are given back, since a failed ASSERT leaves the test at once.
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "Permission denied (os error 13) (failed) / reached");
}

}  // namespace
}  // namespace pt
