#include "util/removal/trash_checked.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "support/temp_home.hpp"
#include "util/removal/canonical_path.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

struct RecordingTrash : Trash {
  std::vector<std::string> moved;
  std::string error;
  Status move_to_trash(const std::string& path) override {
    if (!error.empty()) return fail(error);
    moved.push_back(path);
    return {};
  }
  std::string trash_folder() const override { return "/nowhere"; }
};

CheckedTarget check(const std::string& path) {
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

}  // namespace
}  // namespace pt
