// The portable file-system form (the macOS build's) held to the Linux one on the same
// entries, and the folder reader on folders larger than one read.
#include "util/fs/fs_calls.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "support/temp_home.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {
namespace {

namespace stdfs = std::filesystem;

// The times that both forms must deliver, used as the request and again as the bits expected in
// has.
constexpr unsigned kTimes = kFsModified | kFsAccessed | kFsChanged;

// Compares two answers about one entry field by field. These are EXPECT checks, so one run reports
// all the differences, each labelled with what.
void expect_same_facts(const FsStat& linux_form, const FsStat& posix_form,
                       const std::string& what) {
  EXPECT_EQ(linux_form.mode, posix_form.mode) << what;
  EXPECT_EQ(linux_form.size, posix_form.size) << what;
  EXPECT_EQ(linux_form.dev, posix_form.dev) << what;
  EXPECT_EQ(linux_form.ino, posix_form.ino) << what;
  EXPECT_EQ(linux_form.uid, posix_form.uid) << what;
  EXPECT_EQ(linux_form.modified, posix_form.modified) << what;
  EXPECT_EQ(linux_form.accessed, posix_form.accessed) << what;
  EXPECT_EQ(linux_form.changed, posix_form.changed) << what;
  // Equal times alone would also pass if both forms had left them unset, so the bits that mark
  // them as filled are checked too.
  EXPECT_EQ(linux_form.has & kTimes, kTimes) << what;
  EXPECT_EQ(posix_form.has & kTimes, kTimes) << what;
  // Linux fstatat tells neither a birth time nor the mount.
  EXPECT_EQ(posix_form.has & (kFsBorn | kFsMount), 0u) << what;
}

// Lists dirfd with the chosen reader and returns the type of each name. The readers are separate
// types, hence the two loops. Names are copied because entry is filled again by the next call.
std::map<std::string, unsigned char> read_all(int dirfd, bool portable, int& error) {
  std::map<std::string, unsigned char> names;
  FsDirEntry entry;
  if (portable) {
    posix_fs::DirReader reader(dirfd);
    while (reader.next(entry)) names.emplace(std::string(entry.name), entry.type);
    // next() returns false both at the end and on a failure, and only error() tells the two apart.
    error = reader.error();
  } else {
    linux_fs::DirReader reader(dirfd);
    while (reader.next(entry)) names.emplace(std::string(entry.name), entry.type);
    error = reader.error();
  }
  return names;
}

TEST(FsCalls, BothFormsGiveTheSameFactsOfEveryKindOfEntry) {
  test::TempHome home;
  const std::string file = home.write("d/file.txt", "twelve bytes");
  home.mkdir("d/sub");
  stdfs::create_symlink(file, home.path("d/link"));
  stdfs::create_symlink(home.path("d/missing"), home.path("d/dangling"));
  // The FIFO is only looked up by name. Opening it for reading would block until a writer came.
  ASSERT_EQ(::mkfifo(home.path("d/fifo").c_str(), 0600), 0);
  UniqueFd dir(::open(home.path("d").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(dir.valid());

  struct Case {
    const char* name;
    bool follow;
    int error;  // expected errno, 0 for facts
  };
  // A dangling link has facts of its own but gives ENOENT when followed. A name below a regular
  // file gives ENOTDIR, not ENOENT.
  const Case cases[] = {
      {"file.txt", false, 0}, {"sub", false, 0},          {"link", false, 0},
      {"link", true, 0},      {"dangling", false, 0},     {"dangling", true, ENOENT},
      {"fifo", false, 0},     {"missing", false, ENOENT}, {"file.txt/x", false, ENOTDIR},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.name) + (c.follow ? " (followed)" : "");
    FsStat on_linux, portable;
    EXPECT_EQ(linux_fs::stat_at(dir.get(), c.name, c.follow, kTimes | kFsBorn | kFsMount, on_linux),
              c.error)
        << what;
    EXPECT_EQ(posix_fs::stat_at(dir.get(), c.name, c.follow, kTimes | kFsBorn | kFsMount, portable),
              c.error)
        << what;
    // After an error there are no facts to compare, only the matching error numbers.
    if (c.error == 0) expect_same_facts(on_linux, portable, what);
  }

  // Two forms that agree could still be wrong together, so the portable one is also held to known
  // values. Nothing extra is requested here, which shows that mode and size come without asking.
  FsStat link_itself;
  ASSERT_EQ(posix_fs::stat_at(dir.get(), "link", false, 0, link_itself), 0);
  EXPECT_TRUE(S_ISLNK(link_itself.mode));
  FsStat followed;
  ASSERT_EQ(posix_fs::stat_at(AT_FDCWD, home.path("d/link").c_str(), true, 0, followed), 0);
  EXPECT_TRUE(S_ISREG(followed.mode));
  EXPECT_EQ(followed.size, 12u);
}

TEST(FsCalls, SearchOnlyFoldersOpenInBothFormsAndNeverThroughALink) {
  test::TempHome home;
  home.mkdir("a/b");
  stdfs::create_symlink(home.path("a"), home.path("via"));
  home.write("plain", "");
  for (bool portable : {false, true}) {
    // Both forms share their signatures, so a function pointer picks one and the same checks run
    // for each.
    auto open_search = portable ? posix_fs::open_search_dir : linux_fs::open_search_dir;
    auto stat_fd = portable ? posix_fs::stat_fd : linux_fs::stat_fd;
    UniqueFd a(open_search(AT_FDCWD, home.path("a").c_str()));
    ASSERT_TRUE(a.valid()) << portable;
    // Opening b relative to a shows that a descriptor from open_search can itself serve as the
    // starting folder for the next step.
    UniqueFd b(open_search(a.get(), "b"));
    ASSERT_TRUE(b.valid()) << portable;
    FsStat facts, expected;
    ASSERT_EQ(stat_fd(b.get(), kTimes, facts), 0) << portable;
    // The inode looked up by path is the reference: it proves that the two relative steps ended in
    // a/b.
    ASSERT_EQ(linux_fs::stat_at(AT_FDCWD, home.path("a/b").c_str(), false, kTimes, expected), 0);
    EXPECT_EQ(facts.ino, expected.ino) << portable;
    EXPECT_TRUE(S_ISDIR(facts.mode)) << portable;

    // The link leads to a folder that opened fine above under its own name, so its refusal is due
    // to the link alone.
    for (const char* refused : {"via", "plain", "missing"}) {
      // Cleared first, so that a nonzero value afterwards comes from this attempt and not from an
      // earlier call.
      errno = 0;
      UniqueFd fd(open_search(AT_FDCWD, home.path(refused).c_str()));
      EXPECT_FALSE(fd.valid()) << refused << " " << portable;
      EXPECT_NE(errno, 0) << refused;
    }
  }
}

TEST(FsCalls, BothReadersListEveryEntryOnceOverManyReads) {
  test::TempHome home;
  home.mkdir("big");
  // Long names: far more than one 128 KiB read of entries.
  std::map<std::string, unsigned char> expected;
  // Each name is 87 to 90 bytes long, so the names alone take about 269,000 bytes, more than two
  // reads of 131,072.
  for (int i = 0; i < 3000; ++i) {
    std::string name = "entry-" + std::to_string(i) + std::string(80, 'x');
    home.write("big/" + name, "");
    expected.emplace(name, DT_REG);
  }
  home.mkdir("big/folder");
  expected.emplace("folder", DT_DIR);
  // The target does not exist, and the listing must still give the type of the link itself.
  stdfs::create_symlink("nowhere", home.path("big/link"));
  expected.emplace("link", DT_LNK);

  UniqueFd dir(::open(home.path("big").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(dir.valid());
  // Both readers get the same descriptor in turn. The second must list everything although the
  // first has already read to the end.
  for (bool portable : {false, true}) {
    // Starts at a value that is not success, so the 0 below must have come from the reader.
    int error = -1;
    auto listed = read_all(dir.get(), portable, error);
    EXPECT_EQ(error, 0) << portable;
    ASSERT_EQ(listed.size(), expected.size()) << portable;
    for (const auto& [name, type] : listed) {
      auto it = expected.find(name);
      ASSERT_NE(it, expected.end()) << name;
      // tmpfs and the usual file systems give types; a file system without them says
      // DT_UNKNOWN, which the walkers handle.
      if (type != DT_UNKNOWN) {
        EXPECT_EQ(type, it->second) << name << " " << portable;
      }
    }
  }
}

TEST(FsCalls, AReaderOpenedWhileAnotherReadsOnTheSameThreadKeepsItsOwnPlace) {
  test::TempHome home;
  for (int i = 0; i < 50; ++i) home.write("one/a" + std::to_string(i), "");
  for (int i = 0; i < 70; ++i) home.write("two/b" + std::to_string(i), "");
  UniqueFd one(::open(home.path("one").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  UniqueFd two(::open(home.path("two").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(one.valid() && two.valid());

  linux_fs::DirReader outer(one.get());
  FsDirEntry entry;
  std::size_t outer_count = 0, inner_count = 0;
  while (outer.next(entry)) {
    EXPECT_EQ(entry.name.substr(0, 1), "a");
    // The inner reader starts at the eleventh entry and runs to its end while outer still has 39
    // to go. If the two shared one buffer, outer would lose its place or go on with names starting
    // with b.
    if (outer_count++ == 10) {
      linux_fs::DirReader inner(two.get());
      FsDirEntry in;
      while (inner.next(in)) {
        EXPECT_EQ(in.name.substr(0, 1), "b");
        ++inner_count;
      }
    }
  }
  EXPECT_EQ(outer_count, 50u);
  EXPECT_EQ(inner_count, 70u);
}

TEST(FsCalls, AFolderThatCannotBeReadEndsTheReaderWithItsError) {
  test::TempHome home;
  home.write("plain", "x");
  // Opened without O_DIRECTORY, so that the open succeeds on a regular file and the error comes
  // from the reader.
  UniqueFd file(::open(home.path("plain").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(file.valid());
  for (bool portable : {false, true}) {
    int error = 0;
    auto listed = read_all(file.get(), portable, error);
    EXPECT_TRUE(listed.empty()) << portable;
    EXPECT_EQ(error, ENOTDIR) << portable;
  }
}

}  // namespace
}  // namespace pt
