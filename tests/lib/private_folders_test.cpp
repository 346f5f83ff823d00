// The program's own folders (data, logs, cache) are made 0700, so no other account can
// open them or hold the stores' lock; the user's folders around them keep their modes,
// and a data folder reached through a link never has its target's mode changed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "apps/app_icon.hpp"
#include "lib/log_files.hpp"
#include "lib/store_lock.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::kAppData;

mode_t mode_of(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(PrivateFolders, TheProgramsOwnFoldersAreMadeOwnerOnly) {
  test::TempHome home;
  const std::string library = home.mkdir("Library");
  ::chmod(library.c_str(), 0755);
  ASSERT_TRUE(write_log_line("info", "backend", "t", "line"));
  ASSERT_TRUE(open_icon_cache_folder());
  ASSERT_TRUE(StoreLock::take());
  EXPECT_EQ(mode_of(home.path(kAppData)), 0700u);
  EXPECT_EQ(mode_of(home.path(kAppData + "logs")), 0700u);
  EXPECT_EQ(mode_of(home.path("Library/Caches/pellacor-tarnel")), 0700u);
  EXPECT_EQ(mode_of(home.path("Library/Caches/pellacor-tarnel/app-icons")), 0700u);
  EXPECT_EQ(mode_of(library), 0755u);
}

TEST(PrivateFolders, AnOpenDataFolderIsClosedButNotTheFolderALinkLeadsTo) {
  test::TempHome home;
  const std::string data = home.mkdir(kAppData);
  ::chmod(data.c_str(), 0755);
  ::chmod(home.path("Library/Application Support").c_str(), 0755);
  ASSERT_TRUE(StoreLock::take());
  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(home.path("Library/Application Support")), 0755u);

  fs::remove(data);
  const std::string elsewhere = home.mkdir("Shared");
  ::chmod(elsewhere.c_str(), 0755);
  fs::create_directory_symlink(elsewhere, fs::path(data).parent_path());
  (void)StoreLock::take();
  EXPECT_EQ(mode_of(elsewhere), 0755u);
}

}  // namespace
}  // namespace pt
