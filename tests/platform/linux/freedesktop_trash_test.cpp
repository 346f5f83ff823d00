/*
 * Moves real files into a freedesktop Trash under a temporary home and checks the entry, its info
 * record and everything that must stay untouched. Sources are pinned first, as an open parent
 * folder with a name and an entry id, and then handed to FreedesktopTrash, either through
 * move_checked_to_trash or as a hand-built TrashSource. Two tests cover the naming and record text
 * alone. Where a link could lead the move astray, a ledger of an outside folder is taken before
 * the move and compared after it.
 */
#include "platform/linux/freedesktop_trash.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "platform/linux/trash_info.hpp"
#include "removal/trash_checked.hpp"
#include "support/mount_namespace.hpp"
#include "support/temp_home.hpp"
#include "support/victim_ledger.hpp"
#include "util/canonical_path.hpp"
#include "util/files.hpp"
#include "util/fs/parent_handle.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// A file that cannot be read gives the same empty string as an empty file, so a test that must
// tell them apart needs fs::exists.
std::string read_all(const std::string& p) {
  return read_file(p).value_or("");
}

// The path must name an existing entry, since both results are dereferenced; the expectation only
// adds the path to the report and does not stop the test.
CheckedTarget check(const std::string& path) {
  auto target = pin_checked_target(path, *resolve_canonical_path(path));
  EXPECT_TRUE(target) << path;
  return *target;
}

// Folds success and failure into one string, so a test can compare the whole outcome at once.
std::string trash_text(const std::expected<void, RemovalError>& r) {
  return r ? "moved" : r.error().text;
}

// A name and its record suffix must fit in 255 bytes together. The ten bytes of ".trashinfo" leave
// 245, so 250 letters are cut to 245 on the first attempt and to 242 when ".12" follows. The
// attempt number goes before the last extension only, and a leading dot does not start an
// extension.
TEST(TrashInfo, EntryNamesOnCollisionKeepTheExtensionAndFitWithTheirRecord) {
  const std::string long_name(250, 'a');
  // The é takes bytes 245 and 246, so a cut at 245 would leave half a character; the name must
  // shrink to 244 bytes instead.
  const std::string accented = std::string(244, 'b') + "\xC3\xA9" + "cd";  // é across the cut
  struct Case {
    std::string name;
    int attempt;
    std::string expected;
  } cases[] = {
      {"doc.txt", 1, "doc.txt"},
      {"doc.txt", 2, "doc.2.txt"},
      {"archive.tar.gz", 3, "archive.tar.3.gz"},
      {"noext", 2, "noext.2"},
      {".hidden", 2, ".hidden.2"},
      {long_name, 1, std::string(245, 'a')},
      {long_name, 12, std::string(242, 'a') + ".12"},
      {accented, 1, std::string(244, 'b')},
  };
  for (const auto& c : cases) {
    std::string got = trash_entry_name(c.name, c.attempt);
    EXPECT_EQ(got, c.expected) << c.name << " #" << c.attempt;
    EXPECT_LE(got.size() + std::string(kTrashInfoSuffix).size(), 255u);
  }
}

TEST(TrashInfo, TheRecordEscapesThePathAndGivesTheLocalTime) {
  // The percent sign itself must be escaped, or decoding would misread it; é becomes one escape
  // for each of its two UTF-8 bytes, and slashes stay. The date is matched by shape only because
  // the clock moves.
  std::string text = trash_info_text("/home/u/a b/%é.txt", std::chrono::system_clock::now());
  EXPECT_TRUE(std::regex_match(
      text, std::regex("\\[Trash Info\\]\nPath=/home/u/a%20b/%25%C3%A9\\.txt\n"
                       "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << text;
}

// The item leaves through its pinned folder into Trash/files with its record; a second
// item of the same name and an entry that lost its record never replace anything.
TEST(FreedesktopTrash, MovesIntoTheHomeTrashWithARecordAndFreshNames) {
  test::TempHome home;
  FreedesktopTrash trash;
  const std::string t = home.path(".local/share/Trash");
  // Asked before the first move, so the folder's path is known even while the Trash does not
  // exist.
  EXPECT_EQ(trash.trash_folder(), t + "/files");
  std::string first = home.write("c/doc.txt", "one");
  ASSERT_TRUE(move_checked_to_trash(trash, check(first)));  // the Trash is created
  EXPECT_EQ(fs::status(t).permissions() & fs::perms::all, fs::perms::owner_all);
  home.write("d/doc.txt", "two");
  ASSERT_TRUE(move_checked_to_trash(trash, check(home.path("d/doc.txt"))));
  // An entry in files without a record still occupies its name. Checking only the info folder
  // would find "orphan" free, and the move would replace the old content.
  home.write(".local/share/Trash/files/orphan", "kept");
  home.write("c/orphan", "new");
  ASSERT_TRUE(move_checked_to_trash(trash, check(home.path("c/orphan"))));
  fs::create_symlink(home.path("d"), home.path("c/lnk"));
  auto link = open_parent_nofollow(home.path("c/lnk"));  // a link moves as the link
  ASSERT_TRUE(
      trash.move_to_trash(TrashSource{link->dir.get(), "lnk", link->entry.id, home.path("c/lnk")}));

  EXPECT_EQ(read_all(t + "/files/doc.txt"), "one");
  EXPECT_EQ(read_all(t + "/files/doc.2.txt"), "two");
  EXPECT_EQ(read_all(t + "/files/orphan"), "kept");
  EXPECT_EQ(read_all(t + "/files/orphan.2"), "new");
  EXPECT_TRUE(fs::is_symlink(t + "/files/lnk"));
  EXPECT_EQ(read_all(home.path("d/doc.txt")), "") << "the link's target stays";
  // The newlines on both sides make the match cover the whole Path line, not just a prefix of it.
  EXPECT_NE(read_all(t + "/info/doc.txt.trashinfo").find("\nPath=" + first + "\n"),
            std::string::npos);
  EXPECT_NE(read_all(t + "/info/doc.2.txt.trashinfo").find("Path=" + home.path("d/doc.txt")),
            std::string::npos);
  // The name passed over must not keep a record, or the old orphan would appear to come from the
  // new item's path.
  EXPECT_FALSE(fs::exists(t + "/info/orphan.trashinfo"));
  EXPECT_TRUE(fs::exists(t + "/info/orphan.2.trashinfo"));
  EXPECT_EQ(fs::status(t + "/info/lnk.trashinfo").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

// A folder cannot move into itself: the record made for the move is taken back.
TEST(FreedesktopTrash, TheRecordIsRemovedWhenTheMoveFails) {
  test::TempHome home;
  // The home Trash lies in .local/share, so moving .local would put the folder inside its own
  // descendant, which rename refuses.
  home.write(".local/share/x", "x");
  FreedesktopTrash trash;
  auto handle = open_parent_nofollow(home.path(".local"));
  ASSERT_TRUE(handle);
  auto r = trash.move_to_trash(
      TrashSource{handle->dir.get(), ".local", handle->entry.id, home.path(".local")});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, RemovalError::Kind::Failed);
  EXPECT_TRUE(fs::exists(home.path(".local/share/x")));
  // is_empty throws for a missing folder, so these lines also require that the Trash folders were
  // created before the move failed.
  EXPECT_TRUE(fs::is_empty(home.path(".local/share/Trash/info")));
  EXPECT_TRUE(fs::is_empty(home.path(".local/share/Trash/files")));
}

// Once the folder is pinned, swapping it for a link to an outside folder changes
// nothing: the entry of the pinned folder moves, the outside one stays.
TEST(FreedesktopTrash, MovesOutOfThePinnedFolderWhateverItsPathNowLeadsTo) {
  test::TempHome home;
  std::string outside = home.root() + "/O";
  fs::create_directories(outside);
  std::ofstream(outside + "/x") << "victim";
  home.write("c/x", "mine");
  fs::create_symlink(outside, home.path("swap"));
  // Taken before the exchange and the move, so any change to the outside folder shows up in the
  // comparison.
  test::VictimLedger ledger(outside);
  FreedesktopTrash trash;
  auto handle = open_parent_nofollow(home.path("c/x"));
  ASSERT_TRUE(handle);
  // The exchange swaps both names in one step: "c" is now the link to the outside folder, and the
  // pinned real folder is called "swap". The path given below therefore leads to the victim, while
  // the handle still refers to the original folder.
  ASSERT_EQ(::renameat2(AT_FDCWD, home.path("c").c_str(), AT_FDCWD, home.path("swap").c_str(),
                        RENAME_EXCHANGE),
            0);
  auto r =
      trash.move_to_trash(TrashSource{handle->dir.get(), "x", handle->entry.id, home.path("c/x")});
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(to_string(ledger.compare(home.root())), to_string(test::VictimCounts{}));
  EXPECT_EQ(read_all(home.path(".local/share/Trash/files/x")), "mine");
  EXPECT_FALSE(fs::exists(home.path("swap/x")));
}

// Trash, Trash/files and Trash/info must be real folders of the user: a link to an
// outside folder, a file, or another user's folder refuses the move before anything
// is written.
TEST(FreedesktopTrash, RefusesATrashThatIsNotTheUsersOwnFolders) {
  struct Case {
    const char* setup;
    const char* error;
  } cases[] = {
      {"files-link", "Trash/files is a link or not a folder"},
      {"info-link", "Trash/info is a link or not a folder"},
      {"trash-link", "Trash is a link or not a folder"},
      {"files-file", "Trash/files is a link or not a folder"},
      {"info-foreign", "Trash/info is not owned by the user"},
  };
  for (const auto& c : cases) {
    test::TempHome home;
    std::string outside = home.root() + "/O";
    // The outside folder has its own files and info, so following a Trash link would find a usable
    // layout; only the link check can stop the move.
    fs::create_directories(outside + "/files");
    fs::create_directories(outside + "/info");
    std::ofstream(outside + "/doc.txt") << "victim";
    std::string t = home.path(".local/share/Trash");
    std::string setup = c.setup;
    // For "trash-link" just the parent is made, because the name Trash must be free for the link.
    fs::create_directories(setup == "trash-link" ? home.path(".local/share") : t);
    if (setup == "files-link") fs::create_symlink(outside, t + "/files");
    if (setup == "info-link") fs::create_symlink(outside, t + "/info");
    if (setup == "trash-link") fs::create_symlink(outside, t);
    if (setup == "files-file") std::ofstream(t + "/files") << "";
    if (setup == "info-foreign") {
      fs::create_directories(t + "/info");
      if (::chown((t + "/info").c_str(), 65534, 65534) != 0) continue;  // not root: skip
    }
    test::VictimLedger ledger(outside);
    std::string item = home.write("c/doc.txt", "mine");
    FreedesktopTrash trash;
    auto r = move_checked_to_trash(trash, check(item));
    EXPECT_EQ(trash_text(r), std::string("Error during a `trash` operation: ") + c.error) << setup;
    EXPECT_EQ(read_all(item), "mine") << setup;
    EXPECT_EQ(to_string(ledger.compare(home.root())), to_string(test::VictimCounts{})) << setup;
  }
}

// On another mount the item goes to $topdir/.Trash-$uid, its record naming it relative
// to $topdir; a link there is refused as at home.
TEST(FreedesktopTrash, AnEntryOnAnotherMountGoesToItsTopdirTrash) {
  test::TempHome home;
  home.mkdir("mnt");
  home.mkdir("mnt2");
  // The body adds the result of each step to one string, which is compared as a whole at the end.
  auto answer = test::in_own_mount_namespace([&]() -> std::string {
    for (const char* at : {"mnt", "mnt2"})
      if (::mount("tmpfs", home.path(at).c_str(), "tmpfs", 0, nullptr) != 0) return "cannot mount";
    std::string out;
    FreedesktopTrash trash;
    std::string item = home.write("mnt/sub/x", "x");
    out += trash_text(move_checked_to_trash(trash, check(item))) + "\n";
    std::string uid = std::to_string(::geteuid());
    std::string top = home.path("mnt/.Trash-" + uid);
    out += read_all(top + "/files/x") + "\n";
    std::string info = read_all(top + "/info/x.trashinfo");
    // Cut before the date, the only part of the record that differs between runs.
    out += info.substr(0, info.find("\nDeletionDate")) + "\n";
    // Printed in decimal: 448 is octal 0700, access for the owner alone.
    out += std::to_string(static_cast<int>(fs::status(top).permissions() & fs::perms::all)) + "\n";
    fs::create_symlink(home.root(), home.path("mnt2/.Trash-" + uid));
    out += trash_text(move_checked_to_trash(trash, check(home.write("mnt2/y", "y")))) + "\n";
    // The item must not have been copied across mounts into the home Trash.
    out += fs::exists(home.path(".local/share/Trash/files/x")) ? "home\n" : "not home\n";
    return out;
  });
  if (!answer || *answer == "cannot mount") GTEST_SKIP() << "mounting is not permitted here";
  std::string uid = std::to_string(::geteuid());
  EXPECT_EQ(*answer,
            "moved\nx\n[Trash Info]\nPath=sub/x\n448\n"
            "Error during a `trash` operation: .Trash-" +
                uid + " is a link or not a folder\nnot home\n");
}

}  // namespace
}  // namespace pt
