#include "commands/clean/empty_trash_folder.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"
#include "util/fs/file_identity.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// A Trash of two plain folders: the entries in `files`, "<name>.record" in `info`.
class TwoFolderTrash : public Trash {
 public:
  explicit TwoFolderTrash(std::string root) : root_(std::move(root)) {}
  std::expected<void, RemovalError> move_to_trash(const TrashSource&) override {
    return std::unexpected(RemovalError{RemovalError::Kind::Failed, "not used"});
  }
  std::string trash_folder() const override { return root_ + "/files"; }
  Result<TrashFolders> open_trash_folders() const override {
    TrashFolders out;
    out.files = UniqueFd(::open(trash_folder().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    out.info = UniqueFd(::open((root_ + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    auto facts = fd_facts(out.files.get());
    if (!out.files.valid() || !facts) return fail("cannot open the Trash");
    out.files_facts = *facts;
    return out;
  }
  std::string record_name_of(const std::string& entry_name) const override {
    return entry_name + ".record";
  }

 private:
  std::string root_;
};

// The entry goes; a record that cannot go with it leaves the emptying failed, with
// the system's text, instead of passing over it.
TEST(EmptyTrashFolder, ARecordThatCannotBeRemovedIsAFailure) {
  test::TempHome home;
  std::string trash_root = home.mkdir("trash");
  home.write("trash/files/old.txt", "old");
  home.write("trash/info/old.txt.record", "record");
  TwoFolderTrash trash(trash_root);
  const std::string files = trash_root + "/files";
  auto planned = snapshot_entries(files);
  ASSERT_EQ(planned.size(), 1u);
  CheckedTarget folder{files, lstat_facts(files)->id, true};
  ::chmod(files.c_str(), 0777);
  ::chmod((trash_root + "/info").c_str(), 0555);
  test::open_up_to_root(trash_root);
  auto answer = test::run_unprivileged([&]() -> std::string {
    auto emptied = empty_trash_folder(folder, planned, trash);
    return emptied ? "emptied" : emptied.error();
  });
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "Permission denied (os error 13)");
  EXPECT_FALSE(fs::exists(files + "/old.txt"));
  EXPECT_TRUE(fs::exists(trash_root + "/info/old.txt.record"));

  // With the records folder writable again, both go and the emptying succeeds.
  home.write("trash/files/new.txt", "new");
  ::chmod((trash_root + "/info").c_str(), 0700);
  home.write("trash/info/new.txt.record", "record");
  ASSERT_TRUE(empty_trash_folder(folder, snapshot_entries(files), trash));
  EXPECT_FALSE(fs::exists(trash_root + "/info/new.txt.record"));
}

}  // namespace
}  // namespace pt
