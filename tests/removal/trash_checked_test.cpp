/*
 * Checks that an item reaches the trash only if it is still what was pinned. Tests pin a path with
 * check, pass the target to move_checked_to_trash, then read RecordingTrash::moved to see what got
 * through. Refusals differ by error kind: TargetChanged for an item swapped after the check,
 * Failed for an error of the facility or a path tied to the Trash's own folders.
 */
#include "removal/trash_checked.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/temp_home.hpp"
#include "util/canonical_path.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Moves nothing on disk. A call appends the path to moved, unless error is non-empty: then it
// fails before recording, so moved holds just the accepted paths.
struct RecordingTrash : Trash {
  std::vector<std::string> moved;
  std::string error;
  std::expected<void, RemovalError> move_to_trash(const TrashSource& item) override {
    if (!error.empty()) return std::unexpected(RemovalError{RemovalError::Kind::Failed, error});
    moved.push_back(item.path);
    return {};
  }
  std::string folder = "/nowhere";
  std::string trash_folder() const override { return folder; }
};

CheckedTarget check(const std::string& path) {
  // The pin takes the path as written and its resolved form, for example via/x.bin together with
  // real/x.bin.
  auto target = pin_checked_target(path, *resolve_canonical_path(path));
  EXPECT_TRUE(target);
  return *target;
}

TEST(TrashChecked, MovesTheCanonicalPath) {
  test::TempHome home;
  home.write("real/x.bin", "x");
  fs::create_symlink(home.path("real"), home.path("via"));
  RecordingTrash trash;
  ASSERT_TRUE(move_checked_to_trash(trash, check(home.path("via/x.bin"))));
  EXPECT_EQ(trash.moved, std::vector<std::string>{home.path("real/x.bin")});
}

TEST(TrashChecked, AFolderSwappedForALinkIsNotHandedToTheTrash) {
  test::TempHome home;
  home.write("c/dir/f", "f");
  fs::create_directories(home.root() + "/O/dir");
  RecordingTrash trash;
  RemovalHooks hooks;
  // Runs after the check and before the move. The pinned folder lives on as c/away, while c/dir
  // now names a link to a different folder.
  hooks.between_check_and_act = [&](const CheckedTarget&) {
    fs::rename(home.path("c/dir"), home.path("c/away"));
    fs::create_symlink(home.root() + "/O/dir", home.path("c/dir"));
  };
  auto r = move_checked_to_trash(trash, check(home.path("c/dir")), hooks);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, RemovalError::Kind::TargetChanged);
  EXPECT_TRUE(trash.moved.empty());
}

TEST(TrashChecked, TheFacilityErrorCarriesTheFixedPrefix) {
  test::TempHome home;
  home.write("c/x", "x");
  RecordingTrash trash;
  trash.error = "Permission denied";
  auto r = move_checked_to_trash(trash, check(home.path("c/x")));
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, RemovalError::Kind::Failed);
  EXPECT_EQ(r.error().text, "Error during a `trash` operation: Permission denied");
}

// The freedesktop Trash keeps files/ and info/ side by side; the facility is never
// handed either, anything in them, or a folder that holds them, however the Trash
// folder is written (here through a link to the data folder).
TEST(TrashChecked, NeverHandsTheTrashItsOwnFolders) {
  test::TempHome home;
  home.write(".local/share/Trash/files/x", "x");
  home.write(".local/share/Trash/info/x.trashinfo", "i");
  home.write(".local/share/other/y", "y");
  fs::create_symlink(home.path(".local/share"), home.path("data-link"));
  RecordingTrash trash;
  // The targets below are pinned by canonical path, so comparing them with this spelling as plain
  // text would match none of them.
  trash.folder = home.path("data-link/Trash/files");
  for (const char* inside : {".local/share/Trash/files/x", ".local/share/Trash/info/x.trashinfo",
                             ".local/share/Trash/files", ".local/share/Trash/info",
                             ".local/share/Trash", ".local/share", ".local"}) {
    auto r = move_checked_to_trash(trash, check(home.path(inside)));
    ASSERT_FALSE(r) << inside;
    EXPECT_EQ(r.error().kind, RemovalError::Kind::Failed) << inside;
    EXPECT_EQ(r.error().text, kTrashHoldsItText) << inside;
  }
  EXPECT_TRUE(trash.moved.empty());
  // other sits beside Trash under .local/share but neither holds it nor lies in it, so the refusal
  // must not spread to it.
  ASSERT_TRUE(move_checked_to_trash(trash, check(home.path(".local/share/other/y"))));
  EXPECT_EQ(trash.moved, std::vector<std::string>{home.path(".local/share/other/y")});
}

}  // namespace
}  // namespace pt
