#include "removal/permanent_remover.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "support/mount_namespace.hpp"
#include "support/temp_home.hpp"
#include "support/tree_snapshot.hpp"
#include "support/unprivileged.hpp"
#include "util/canonical_path.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// A home with ~/d/tree (a/b.txt, c.txt and a link "inner" to a folder outside) and
// an outside folder O with content that must survive everything.
struct Fixture {
  test::TempHome home;
  std::string outside = home.root() + "/O";

  Fixture() {
    fs::create_directories(outside + "/dir/deep");
    write(outside + "/dir/keep.txt", "keep me");
    write(outside + "/dir/deep/k2", "and me");
    home.write("d/tree/a/b.txt", "b");
    home.write("d/tree/c.txt", "c");
    fs::create_symlink(outside + "/dir", home.path("d/tree/inner"));
    fs::create_symlink(outside + "/dir/keep.txt", home.path("d/tree/a/file-link"));
  }
  static void write(const std::string& p, const std::string& content) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
  }
  CheckedTarget check(const std::string& path) {
    auto canonical = resolve_canonical_path(path);
    EXPECT_TRUE(canonical) << path;
    auto target = pin_checked_target(path, *canonical);
    EXPECT_TRUE(target) << path;
    return *target;
  }
};

TEST(PermanentRemover, RemovesATreeWithoutFollowingLinksInside) {
  Fixture f;
  auto before = test::tree_snapshot(f.outside);
  auto r = remove_permanently(f.check(f.home.path("d/tree")));
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_FALSE(fs::exists(fs::symlink_status(f.home.path("d/tree"))));
  EXPECT_TRUE(fs::exists(f.home.path("d")));
  EXPECT_EQ(test::tree_snapshot(f.outside), before);
}

TEST(PermanentRemover, RemovesASingleFile) {
  Fixture f;
  ASSERT_TRUE(remove_permanently(f.check(f.home.path("d/tree/c.txt"))));
  EXPECT_FALSE(fs::exists(f.home.path("d/tree/c.txt")));
  EXPECT_TRUE(fs::exists(f.home.path("d/tree/a/b.txt")));
}

// The core race: the checked folder is replaced by a link to the outside folder
// between the check and the removal. The removal must notice, not follow.
TEST(PermanentRemover, AFolderSwappedForALinkAfterTheCheckIsNotFollowed) {
  Fixture f;
  auto before = test::tree_snapshot(f.outside);
  std::string tree = f.home.path("d/tree");
  RemovalHooks hooks;
  hooks.between_check_and_act = [&](const CheckedTarget&) {
    fs::rename(tree, f.home.path("d/moved"));
    fs::create_symlink(f.outside + "/dir", tree);
  };
  auto r = remove_permanently(f.check(tree), hooks);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, RemovalError::Kind::TargetChanged);
  EXPECT_EQ(test::tree_snapshot(f.outside), before);
  EXPECT_TRUE(fs::is_symlink(tree));
  EXPECT_TRUE(fs::exists(f.home.path("d/moved/a/b.txt")));
}

// A folder on the way is replaced by a link to a look-alike copy outside: following
// it would reach an object with the same names elsewhere.
TEST(PermanentRemover, AParentSwappedForALinkIsNotFollowed) {
  Fixture f;
  fs::create_directories(f.outside + "/copy/tree");
  Fixture::write(f.outside + "/copy/tree/c.txt", "outside c");
  auto before = test::tree_snapshot(f.outside);
  std::string d = f.home.path("d");
  RemovalHooks hooks;
  hooks.between_check_and_act = [&](const CheckedTarget&) {
    fs::rename(d, f.home.path("d-moved"));
    fs::create_symlink(f.outside + "/copy", d);
  };
  auto r = remove_permanently(f.check(f.home.path("d/tree/c.txt")), hooks);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, RemovalError::Kind::TargetChanged);
  EXPECT_EQ(test::tree_snapshot(f.outside), before);
}

TEST(PermanentRemover, AReplacedObjectWithTheSameNameIsLeftAlone) {
  Fixture f;
  std::string tree = f.home.path("d/tree");
  RemovalHooks hooks;
  hooks.between_check_and_act = [&](const CheckedTarget&) {
    fs::rename(tree, f.home.path("d/old"));
    f.home.write("d/tree/new.txt", "new");
  };
  auto r = remove_permanently(f.check(tree), hooks);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, RemovalError::Kind::TargetChanged);
  EXPECT_TRUE(fs::exists(f.home.path("d/tree/new.txt")));
  EXPECT_TRUE(fs::exists(f.home.path("d/old/c.txt")));
}

TEST(PermanentRemover, AVanishedTargetIsReportedAsChanged) {
  Fixture f;
  RemovalHooks hooks;
  hooks.between_check_and_act = [&](const CheckedTarget& t) { fs::remove_all(t.path); };
  auto r = remove_permanently(f.check(f.home.path("d/tree")), hooks);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, RemovalError::Kind::TargetChanged);
}

TEST(PermanentRemover, RefusesPathsThatAreNotCanonicalOrTheRoot) {
  Fixture f;
  auto id = f.check(f.home.path("d/tree")).identity;
  for (std::string p : {std::string("/"), std::string(""), std::string("relative/x"),
                        f.home.path("d/x/../tree"), f.home.path("d/./tree")}) {
    auto r = remove_permanently(CheckedTarget{p, id, true});
    ASSERT_FALSE(r) << p;
    EXPECT_EQ(r.error().kind, RemovalError::Kind::TargetChanged) << p;
  }
  EXPECT_TRUE(fs::exists(f.home.path("d/tree/c.txt")));
}

TEST(PermanentRemover, PinningRefusesALinkAndAMismatch) {
  Fixture f;
  auto link = pin_checked_target(f.home.path("d/tree/inner"), f.outside + "/dir");
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error().kind, RemovalError::Kind::TargetChanged);
  auto other = pin_checked_target(f.home.path("d/tree/c.txt"), f.home.path("d/tree/a/b.txt"));
  EXPECT_FALSE(other);
}

// Deeper than PATH_MAX and than the descriptors the process may open: the removal
// holds one folder open at a time and walks back up through "..".
TEST(PermanentRemover, RemovesTreesDeeperThanTheDescriptorLimit) {
  Fixture f;
  int fd = ::open(f.home.path("d").c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::mkdirat(fd, "deep", 0700), 0);
  int level = ::openat(fd, "deep", O_RDONLY | O_DIRECTORY);
  ::close(fd);
  for (int i = 0; i < 3000; ++i) {
    ASSERT_EQ(::mkdirat(level, "dd", 0700), 0);
    int next = ::openat(level, "dd", O_RDONLY | O_DIRECTORY);
    ::close(level);
    ASSERT_GE(next, 0);
    level = next;
  }
  int file = ::openat(level, "leaf", O_WRONLY | O_CREAT, 0600);
  ::close(file);
  ::close(level);

  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  struct rlimit low = old;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  auto r = remove_permanently(f.check(f.home.path("d/deep")));
  ::setrlimit(RLIMIT_NOFILE, &old);
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_FALSE(fs::exists(f.home.path("d/deep")));
  EXPECT_TRUE(fs::exists(f.home.path("d/tree/c.txt")));
}

TEST(PermanentRemover, ReportsTheSystemErrorWhenAFolderCannotBeEmptied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root is never refused permission";
  Fixture f;
  ::chmod(f.home.path("d/tree/a").c_str(), 0500);
  auto r = remove_permanently(f.check(f.home.path("d/tree")));
  ::chmod(f.home.path("d/tree/a").c_str(), 0700);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "Permission denied (os error 13)");
}

// The same refusal as a user who is refused permission (the tests may run as root):
// the tree belongs to that user, one folder in it may not be written.
TEST(PermanentRemover, AnUnwritableFolderStopsTheRemovalWithTheSystemError) {
  Fixture f;
  const std::string tree = f.home.path("d/tree");
  if (::geteuid() == 0) {
    for (const char* p : {"d/tree", "d/tree/a", "d/tree/a/b.txt", "d/tree/c.txt", "d/tree/inner",
                          "d/tree/a/file-link"})
      ASSERT_EQ(::lchown(f.home.path(p).c_str(), 65534, 65534), 0) << p;
  }
  ASSERT_EQ(::chmod(f.home.path("d/tree/a").c_str(), 0500), 0);
  test::open_up_to_root(tree);
  auto target = f.check(tree);
  auto answer = test::run_unprivileged([&] {
    auto r = remove_permanently(target);
    return r ? std::string("removed") : r.error().text;
  });
  ::chmod(f.home.path("d/tree/a").c_str(), 0700);
  ASSERT_TRUE(answer);
  EXPECT_EQ(*answer, "Permission denied (os error 13)");
  EXPECT_TRUE(fs::exists(f.home.path("d/tree/a/b.txt")));
}

// A bind mount of a folder elsewhere in the home and a tmpfs inside the tree are other
// mounts: their contents stay, and the tree's own folder then cannot go ("Directory not
// empty"). A mount point as the item itself is refused outright.
TEST(PermanentRemover, NeverCrossesIntoAnotherMount) {
  Fixture f;
  f.home.write("important/keep.txt", "keep");
  f.home.mkdir("d/tree/bind");
  f.home.mkdir("d/tree/tmp");
  f.home.mkdir("d/mp");
  auto answer = test::in_own_mount_namespace([&]() -> std::string {
    auto mount_at = [&](const char* source, const char* type, const std::string& at) {
      return ::mount(source, f.home.path(at).c_str(), type, type ? 0 : MS_BIND, nullptr) == 0;
    };
    std::string important = f.home.path("important");
    if (!mount_at(important.c_str(), nullptr, "d/tree/bind") ||
        !mount_at("tmpfs", "tmpfs", "d/tree/tmp") || !mount_at(important.c_str(), nullptr, "d/mp"))
      return "cannot mount";
    Fixture::write(f.home.path("d/tree/tmp/t.txt"), "t");
    std::string out;
    for (const char* item : {"d/tree", "d/mp"}) {
      auto r = remove_permanently(f.check(f.home.path(item)));
      out += std::string(item) + ": " + (r ? "removed" : r.error().text) + "\n";
    }
    for (const char* kept : {"important/keep.txt", "d/tree/tmp/t.txt", "d/tree/c.txt"})
      out += std::string(kept) + (fs::exists(f.home.path(kept)) ? " kept" : " gone") + "\n";
    return out;
  });
  if (!answer || *answer == "cannot mount") GTEST_SKIP() << "mounting is not permitted here";
  EXPECT_EQ(*answer,
            "d/tree: Directory not empty (os error 39)\n"
            "d/mp: Invalid cross-device link (os error 18)\n"
            "important/keep.txt kept\nd/tree/tmp/t.txt kept\nd/tree/c.txt gone\n");
  EXPECT_TRUE(fs::exists(f.home.path("important/keep.txt")));
}

}  // namespace
}  // namespace pt
