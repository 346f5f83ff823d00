#include "platform/linux/gio_trash.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_home.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

std::string read_all(const std::string& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// GLib reads the data folder once per process, so the Trash it uses must be the
// test's own before anything is moved. CTest runs each test in its own process; a
// run of the whole binary in one process skips the later ones.
bool isolated(const test::TempHome& home, const GioTrash& trash) {
  return trash.trash_folder() == home.path(".local/share/Trash/files");
}

TEST(GioTrash, MovesAnItemIntoTheFreedesktopTrash) {
  test::TempHome home;
  GioTrash trash;
  if (!isolated(home, trash)) GTEST_SKIP() << "GLib resolved another data folder";
  std::string item = home.write("c/ok.bin", "0123456789");
  ASSERT_TRUE(trash.move_to_trash(item));
  EXPECT_FALSE(fs::exists(item));
  EXPECT_EQ(read_all(home.path(".local/share/Trash/files/ok.bin")), "0123456789");
  std::string info = read_all(home.path(".local/share/Trash/info/ok.bin.trashinfo"));
  EXPECT_NE(info.find("Path=" + item), std::string::npos) << info;
}

TEST(GioTrash, MovesALinkAsALinkAndReportsFailures) {
  test::TempHome home;
  GioTrash trash;
  if (!isolated(home, trash)) GTEST_SKIP() << "GLib resolved another data folder";
  std::string target = home.write("target/keep.txt", "keep");
  fs::create_symlink(home.path("target"), home.path("lnk"));
  ASSERT_TRUE(trash.move_to_trash(home.path("lnk")));
  EXPECT_TRUE(fs::is_symlink(home.path(".local/share/Trash/files/lnk")));
  EXPECT_EQ(read_all(target), "keep");

  auto missing = trash.move_to_trash(home.path("missing"));
  ASSERT_FALSE(missing);
  EXPECT_FALSE(missing.error().empty());
}

}  // namespace
}  // namespace pt
