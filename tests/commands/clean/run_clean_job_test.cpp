/*
 * Runs whole clean jobs against a fixture home with a folder outside it, then compares what the
 * job left behind: paths handed to the Trash, the history entry, progress events, log lines and
 * tree snapshots. Items are first checked, then either moved to the Trash or deleted for good, and
 * a refusal is recorded as a failure with an exact text and category. Tests of the gap between
 * check and removal use a hook to change the tree at that moment. History is looked up through
 * HOME, so tests that change HOME set it back before they end.
 */
#include "commands/clean/run_clean_job.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "commands/clean/check_clean_item.hpp"
#include "commands/clean/clean_job_fixture.hpp"
#include "lib/clean_history_store.hpp"
#include "support/tree_snapshot.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// The path is a template: a leading "<O>" becomes the outside folder's full path, and "<O-name>"
// becomes its last component alone. The row number ties an entry to its item, so the loops below
// can use one index for both.
struct Expect {
  const char* path;
  const char* reason;  // nullptr: passes
};

// One job, one fixture, one item per check (trash mode). Every failing item fails
// with its check's exact text and the job goes on with the next one.
TEST(CleanJob, EachCheckRefusesWithItsTextAndTheJobGoesOn) {
  test::CleanJobFixture f;
  const std::string o_name = path_file_name(f.outside);
  auto& h = f.home;
  h.write("c/ok.bin", "0123456789");
  h.write("keep/x", "k");
  h.write("c/studio.cache", "s");
  // The link is the item itself here, so the link check refuses it. In "~/esc/data" the link is a
  // parent folder and the item is an ordinary file, which leaves the refusal to the check of the
  // real path.
  fs::create_symlink(f.outside + "/dir", h.path("c/lnk"));
  fs::create_symlink(f.outside, h.path("esc"));
  std::ofstream(f.outside + "/data") << "d";
  h.write("c/bigdir/inner", "i");
  h.write("c/a.txt", "t");
  // These two sizes sit on either side of the accepted growth. Against a scanned size of 2000000,
  // a file of 4048576 bytes still passes and one byte more is refused.
  h.sparse("c/grew.bin", 4048577);
  h.sparse("c/grew-ok.bin", 4048576);
  h.write("c/empty.bin", "");
  // The file does exist under exactly this name, yet its row expects "路径已不存在". U+FFFD commonly
  // replaces bytes that could not be decoded, so a path holding it may not match a real file.
  h.write("c/bad\xEF\xBF\xBD.bin", "named with U+FFFD");
  h.write("Library/Caches/Foo/keep/x", "x");
  h.write("real/cache/y", "y");
  // The exclusion names "~/alias/cache" while the item is "~/real/cache". The row fails only if
  // both are compared by the place they lead to.
  fs::create_symlink(h.path("real"), h.path("alias"));
  h.write("c/risky.bin", "rr");
  h.write("c/dir/one", "1");
  h.write("c/dir/sub/two", "22");

  // The numbered assignments below and the mapping near the end of the test refer to rows by
  // position, so a row inserted in the middle shifts them. There are 18 rows, of which 0, 11, 16
  // and 17 pass.
  const std::vector<Expect> table = {
      {"~/c/ok.bin", nullptr},
      {"~/c/gone", "路径已不存在"},
      {"~/keep/x", "路径已被排除规则保护"},
      {"~/c/studio.cache", "应用已被排除规则保护"},
      {"~/c/lnk", "路径是符号链接，已跳过以避免越界清理"},
      {"<O>/f", "路径不在允许清理范围内"},
      {"~/esc/data", "真实路径不在允许清理范围内"},
      {"~/c/../../<O-name>/f", "真实路径不在允许清理范围内"},
      {"~/c/bigdir", "项目类型已变化，扫描时是文件候选"},
      {"~/c/a.txt", "项目类型已变化：扫描时 压缩包，当前 未知"},
      {"~/c/grew.bin", "路径大小变化过大：扫描时 2000000，当前 4048577"},
      {"~/c/grew-ok.bin", nullptr},
      {"~/c/empty.bin", "路径大小已变化为 0，跳过清理"},
      {"~/c/bad\xEF\xBF\xBD.bin", "路径已不存在"},
      {"~/Library/Caches/Foo", "路径已被排除规则保护"},
      {"~/real/cache", "路径已被排除规则保护"},
      {"~/c/risky.bin", nullptr},
      {"~/c/dir", nullptr},
  };
  std::vector<CleanItem> items;
  for (const auto& row : table) {
    std::string path = row.path;
    if (path.rfind("<O>", 0) == 0) path = f.outside + path.substr(3);
    // 8 is the length of "<O-name>". The row using it climbs from c to the home and then to the
    // home's parent, so it begins with "~" as text but ends in the outside folder.
    if (auto at = path.find("<O-name>"); at != std::string::npos) path.replace(at, 8, o_name);
    items.push_back(f.item(path, 1));
  }
  // Each override sets up one row: a scanned kind or type that no longer fits (8, 9), a scanned
  // size that differs from the file (10 to 12), or a risky item, which trash mode accepts (16).
  // Row 17 is a folder whose files hold 1 + 2 = 3 bytes.
  items[0].size = 10;
  items[3].app = "Studio";
  items[8].kind = "large-file";
  items[9].type = "压缩包";
  items[10].size = items[11].size = 2000000;
  items[12].size = 5;
  items[16].safety = Safety::risky;
  items[17].size = 3;
  CleanJob job = f.job(items);
  // The first rule has spaces around it and must still protect "~/keep/x". The second lies below
  // the item "~/Library/Caches/Foo", which is refused because moving the folder would take the
  // protected one with it.
  job.prefs.excludedPaths = {" ~/keep ", "~/Library/Caches/Foo/keep", "~/alias/cache"};
  // The rule differs in case from the app "Studio" on row 3, which must still be refused.
  job.prefs.excludedApps = {"studio"};

  // Taken after the setup has written into the outside folder, so a later difference can only come
  // from the job.
  auto outside_before = test::tree_snapshot(f.outside);
  run_clean_job(f.ctx, job);

  // The Trash received exactly the passing items, by their canonical paths.
  EXPECT_EQ(f.trash->moved(), (std::vector<std::string>{h.path("c/ok.bin"), h.path("c/grew-ok.bin"),
                                                        h.path("c/risky.bin"), h.path("c/dir")}));
  EXPECT_EQ(test::tree_snapshot(f.outside), outside_before);

  auto history = load_clean_history();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->size(), 1u);
  const auto& entry = history->front();
  EXPECT_EQ(entry.id, job.job_id);
  EXPECT_EQ(entry.kind, "clean");
  EXPECT_EQ(entry.title, "智能清理");
  std::size_t failing = 0;
  // `i` walks the rows and `fi` the recorded failures, which keep the order of the items but leave
  // out passing ones. Row 0 passes, so failure 0 belongs to row 1, "~/c/gone".
  for (std::size_t i = 0, fi = 0; i < table.size(); ++i) {
    if (!table[i].reason) continue;
    ++failing;
    ASSERT_LT(fi, entry.failures.size());
    EXPECT_EQ(entry.failures[fi].item_id, items[i].id) << table[i].path;
    EXPECT_EQ(entry.failures[fi].path, items[i].path);
    EXPECT_EQ(entry.failures[fi].reason, table[i].reason) << table[i].path;
    EXPECT_EQ(entry.failures[fi].category, "io") << table[i].path;
    ++fi;
  }
  EXPECT_EQ(entry.failures.size(), failing);
  EXPECT_EQ(entry.item_count, table.size());
  EXPECT_EQ(entry.failed_count, failing);
  EXPECT_EQ(entry.succeeded_count, table.size() - failing);
  ASSERT_EQ(entry.items.size(), 4u);
  EXPECT_EQ(entry.items[0].size, 10u);
  EXPECT_EQ(entry.items[1].size, 4048576u);
  EXPECT_EQ(entry.items[2].safety, Safety::risky);
  EXPECT_EQ(entry.items[3].size, 3u);  // measured, not scanned
  // The sum uses sizes found at cleaning time: grew-ok.bin was scanned as 2000000 bytes but counts
  // as 4048576.
  EXPECT_EQ(entry.freed_bytes, 10u + 4048576u + 2u + 3u);

  // n + 1 events; each item's event shows the totals before it.
  auto events = f.progress();
  ASSERT_EQ(events.size(), table.size() + 1);
  std::uint64_t cleaned = 0, failed = 0;
  Json last_reason = nullptr;
  // The running totals are updated after the comparisons, because an event is sent before its item
  // is handled. The event of row 1 shows 10 bytes and no failure; that of row 2 shows one failure
  // and the reason of row 1.
  for (std::size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(events[i]["progress"], progress_value(static_cast<float>(i) / table.size()));
    EXPECT_EQ(events[i]["phase"], "移动到废纸篓");
    EXPECT_EQ(events[i]["currentPath"], items[i].path);
    EXPECT_EQ(events[i]["cleanedBytes"], cleaned);
    EXPECT_EQ(events[i]["failedCount"], failed);
    EXPECT_EQ(events[i]["lastFailureReason"], last_reason);
    if (table[i].reason) {
      ++failed;
      last_reason = table[i].reason;
    } else {
      // The history lists only the removed items, so passing rows 0, 11, 16 and 17 map to its
      // entries 0, 1, 2 and 3.
      cleaned += entry.items[i == 0 ? 0 : i == 11 ? 1 : i == 16 ? 2 : 3].size;
    }
  }
  // Comparing the whole text also fixes the order of the keys and the null path. The last reason
  // comes from row 15, since the two rows after it pass and do not clear it.
  EXPECT_EQ(to_compact(events.back()),
            R"({"jobId":")" + job.job_id +
                R"(","progress":1.0,"phase":"完成","currentPath":null,"cleanedBytes":)" +
                std::to_string(entry.freed_bytes) + R"(,"failedCount":)" + std::to_string(failing) +
                R"(,"lastFailureReason":"路径已被排除规则保护"})");
  EXPECT_EQ(f.log_lines_with("Clean item failed validation or deletion"),
            static_cast<int>(failing));
  EXPECT_EQ(f.log_lines_with("Clean job finished"), 1);

  // Everything that failed is still where it was.
  for (const char* kept : {"keep/x", "c/studio.cache", "c/bigdir/inner", "c/a.txt", "c/grew.bin",
                           "c/empty.bin", "Library/Caches/Foo/keep/x", "real/cache/y"})
    EXPECT_TRUE(fs::exists(h.path(kept))) << kept;
  // Asks about the link itself; `fs::exists` would follow it and report on the target.
  EXPECT_TRUE(fs::is_symlink(h.path("c/lnk")));
}

// Makes `count` nested folders of 200-letter names below the open folder `fd`; answers
// the innermost one, open, and the relative path to it.
int nest(int fd, int count, std::string& relative) {
  std::string component(200, 'd');
  relative.clear();
  for (int i = 0; i < count; ++i) {
    ::mkdirat(fd, component.c_str(), 0700);
    // Each folder is made and opened relative to its parent, so no call sees a name longer than
    // 200 bytes however deep the chain gets. The function closes the descriptor it was given, and
    // the caller must close the one returned.
    int next = ::openat(fd, component.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(fd);
    fd = next;
    relative += (i ? "/" : "") + component;
  }
  return fd;
}

// Two links, each short enough to follow, lead to a path whose canonical form is longer
// than any path the system answers: the path can be read, its canonical form not.
TEST(CleanJob, APathWhoseCanonicalFormCannotBeMadeIsInaccessible) {
  test::CleanJobFixture f;
  f.home.mkdir("c");
  std::string first, second;
  // Ten names of 200 letters with nine slashes make 2009 characters, and the eleven below make
  // 2210. Either fits within Linux's limit of 4096 bytes for a path, but joined they exceed it.
  int fd = nest(::open(f.home.path("c").c_str(), O_RDONLY | O_DIRECTORY), 10, first);
  fd = nest(fd, 11, second);
  ::close(::openat(fd, "leaf", O_WRONLY | O_CREAT, 0600));
  ::close(fd);
  fs::create_symlink(first, f.home.path("c/l1"));
  // The link sits in the innermost folder of the first chain, and its relative target is resolved
  // from there. So "l1/l2/leaf" reaches the file at the bottom of both chains.
  fs::create_symlink(second, f.home.path("c/" + first + "/l2"));
  run_clean_job(f.ctx, f.job({f.item("~/c/l1/l2/leaf", 0)}));
  EXPECT_EQ(f.progress().back()["lastFailureReason"],
            "路径不可访问: File name too long (os error 36)");
}

// A page that reads the history when it sees the final event finds the clean there,
// with the item it removed; a dry run writes none.
TEST(CleanJob, TheHistoryEntryIsOnDiskWhenTheFinalEventIsSent) {
  test::CleanJobFixture f;
  f.home.write("c/a", "a");
  std::optional<std::vector<CleanHistoryEntry>> at_final;
  int finals = 0;
  // Runs while the job is still in progress, so `at_final` holds what was on disk at the moment of
  // the final event, not what is there after the job returns.
  f.events->on_event = [&](const test::RecordedEvent& e) {
    if (e.name != "clean-progress" || Json::parse(e.payload_json)["phase"] != "完成") return;
    ++finals;
    at_final = load_clean_history();
  };
  auto job = f.job({f.item("~/c/a", 1)});
  run_clean_job(f.ctx, job);
  ASSERT_EQ(finals, 1);
  ASSERT_TRUE(at_final);
  ASSERT_EQ(at_final->size(), 1u);
  EXPECT_EQ(at_final->front().id, job.job_id);
  ASSERT_EQ(at_final->front().items.size(), 1u);
  EXPECT_EQ(at_final->front().items[0].path, "~/c/a");

  run_clean_job(f.ctx, f.job({f.item("~/c/gone", 1)}, CleanMode::trash, true));
  // The dry run sends a final event too, which makes the callback load the history again. A size
  // of 1 therefore means the dry run had added no entry by then.
  EXPECT_EQ(finals, 2);
  EXPECT_EQ(at_final->size(), 1u);
}

// An allowed root itself is never an item, however it is written.
TEST(CleanJob, TheHomeFolderItselfIsNeverAnItem) {
  test::CleanJobFixture f;
  f.home.write("c/x", "x");
  auto before = test::tree_snapshot(f.home.home());
  // A folder beside the home, not below it. It is refused with the text about the real path,
  // whereas a path in the outside folder already fails the earlier check with a different text.
  std::string folders = f.home.root() + "/sys/private/var/folders";
  fs::create_directories(folders);
  std::vector<CleanItem> items = {f.item("~", 1), f.item("~/.", 1), f.item("~/c/..", 1),
                                  f.item(f.home.home() + "/", 1), f.item(folders, 1)};
  for (CleanMode mode : {CleanMode::trash, CleanMode::permanent_delete})
    run_clean_job(f.ctx, f.job(items, mode));
  EXPECT_TRUE(f.trash->moved().empty());
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  for (const auto& entry : *history) {
    ASSERT_EQ(entry.failures.size(), items.size());
    for (const auto& failure : entry.failures)
      EXPECT_EQ(failure.reason, "真实路径不在允许清理范围内") << failure.path;
  }
  auto after = test::tree_snapshot(f.home.home());
  // The job writes its history below Library, so those entries are left out before comparing with
  // the snapshot taken earlier.
  std::erase_if(after, [](const auto& kv) { return kv.first.rfind("Library", 0) == 0; });
  EXPECT_EQ(after, before);
}

struct DeleteMode : ::testing::Test {
  test::CleanJobFixture f;
  // Must stay below `f`, since members are initialized in the order of declaration and this one
  // reads the fixture's root.
  std::string folders = f.home.root() + "/sys/private/var/folders/zz/T";

  void SetUp() override {
    f.home.write("d/tree/a/b.txt", "b");
    f.home.write("d/tree/c.txt", "c");
    // A link inside the tree to be deleted: the removal has to delete the link and leave the
    // folder behind it alone.
    fs::create_symlink(f.outside + "/dir", f.home.path("d/tree/inner"));
    fs::create_directories(folders);
    std::ofstream(folders + "/x") << "temp";
    fs::create_symlink(folders, f.home.path("lnk"));
  }
  // Expects exactly one history entry, so a test may call it only after running a single job that
  // writes one.
  std::vector<Json> failures() {
    auto history = load_clean_history();
    EXPECT_TRUE(history && history->size() == 1);
    Json out = Json::array();
    for (const auto& fail : history->front().failures) out.push_back(clean_failure_to_json(fail));
    return out;
  }
};

// A trailing "/" or "/." makes a status read follow the link; the link check must
// still see the link, or the removal would act on the link's target.
TEST_F(DeleteMode, ALinkWrittenWithATrailingSlashIsStillALink) {
  f.home.write("other/dir/keep", "k");
  // The target lies inside the home and no rule excludes it, so the refusal has to come from the
  // link check and not from a check of the range.
  fs::create_symlink(f.home.path("other/dir"), f.home.path("d/lnk"));
  std::vector<CleanItem> items = {f.item("~/d/lnk/", 1), f.item("~/d/lnk/.", 1),
                                  f.item("~/d/lnk//./", 1)};
  run_clean_job(f.ctx, f.job(items, CleanMode::permanent_delete));
  for (const auto& failure : failures())
    EXPECT_EQ(failure["reason"], "路径是符号链接，已跳过以避免越界清理") << failure["path"];
  EXPECT_TRUE(fs::exists(f.home.path("other/dir/keep")));
}

TEST_F(DeleteMode, RemovesATreeButNeverWhatItsLinksPointTo) {
  auto before = test::tree_snapshot(f.outside);
  run_clean_job(f.ctx, f.job({f.item("~/d/tree", 2)}, CleanMode::permanent_delete));
  // `symlink_status` does not follow links, so a link left under this name would also count as
  // existing.
  EXPECT_FALSE(fs::exists(fs::symlink_status(f.home.path("d/tree"))));
  EXPECT_EQ(test::tree_snapshot(f.outside), before);
  EXPECT_TRUE(failures().empty());
  EXPECT_TRUE(f.trash->moved().empty());
}

TEST_F(DeleteMode, RefusesTheHomeItselfAndEverythingOutsideIt) {
  f.home.write("d/risky.bin", "r");
  auto home_before = test::tree_snapshot(f.home.home());
  auto risky = f.item("~/d/risky.bin", 1);
  risky.safety = Safety::risky;
  // The rows fail at different stages. The risky item is refused for its safety level, the home as
  // a root, and the outside file by its written path. The two paths to the temporary file, one
  // direct and one through "~/lnk", pass the range checks and are stopped by the rule that
  // permanent deletion stays within the home.
  std::vector<CleanItem> items = {risky,
                                  f.item("~", 1),
                                  f.item("~/.", 1),
                                  f.item(folders + "/x", 4),
                                  f.item("~/lnk/x", 4),
                                  f.item(f.outside + "/f", 1)};
  run_clean_job(f.ctx, f.job(items, CleanMode::permanent_delete));
  auto got = failures();
  ASSERT_EQ(got.size(), items.size());
  const char* expected[][2] = {
      {"高风险项目不允许直接永久删除", "permission"},
      {"真实路径不在允许清理范围内", "io"},
      {"真实路径不在允许清理范围内", "io"},
      {"refusing to permanently delete paths outside the home directory", "io"},
      {"refusing to permanently delete paths outside the home directory", "io"},
      {"路径不在允许清理范围内", "io"},
  };
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(got[i]["reason"], expected[i][0]) << items[i].path;
    EXPECT_EQ(got[i]["category"], expected[i][1]) << items[i].path;
  }
  // The history entry itself is written into the home; everything else is unchanged.
  auto home_after = test::tree_snapshot(f.home.home());
  std::erase_if(home_after, [](const auto& kv) { return kv.first.rfind("Library", 0) == 0; });
  std::erase_if(home_before, [](const auto& kv) { return kv.first.rfind("Library", 0) == 0; });
  EXPECT_EQ(home_after, home_before);
  // This file lies beside the home, so the snapshots of the home do not cover it.
  EXPECT_TRUE(fs::exists(folders + "/x"));
}

TEST_F(DeleteMode, AFolderSwappedForALinkBetweenCheckAndRemovalIsNotFollowed) {
  auto before = test::tree_snapshot(f.outside);
  RemovalHooks hooks;
  // The hook runs once the item has passed its checks and before it is removed. It keeps the
  // checked folder under another name and puts a link in its place; afterwards the folder, the
  // link and the link's target must all still be there.
  hooks.between_check_and_act = [&](const CheckedTarget& target) {
    EXPECT_EQ(target.path, f.home.path("d/tree"));
    fs::rename(f.home.path("d/tree"), f.home.path("d/tree-was"));
    fs::create_symlink(f.outside + "/dir", f.home.path("d/tree"));
  };
  run_clean_job(f.ctx, f.job({f.item("~/d/tree", 2)}, CleanMode::permanent_delete), hooks);
  EXPECT_EQ(test::tree_snapshot(f.outside), before);
  EXPECT_TRUE(fs::is_symlink(f.home.path("d/tree")));
  EXPECT_TRUE(fs::exists(f.home.path("d/tree-was/a/b.txt")));
  auto got = failures();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0]["reason"], "路径已不存在");
}

TEST_F(DeleteMode, ATreeThatVanishedAfterTheChecksCountsAsRemoved) {
  RemovalHooks hooks;
  // Unlike the swap above, nothing has taken the name here, so the item counts as a success. Its 2
  // bytes, "b" and "c", must have been measured before the hook ran.
  hooks.between_check_and_act = [&](const CheckedTarget& t) { fs::remove_all(t.path); };
  run_clean_job(f.ctx, f.job({f.item("~/d/tree", 2)}, CleanMode::permanent_delete), hooks);
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  EXPECT_EQ(history->front().succeeded_count, 1u);
  EXPECT_EQ(history->front().freed_bytes, 2u);
}

// With HOME "/" every path would be "in the home folder"; with a relative HOME the
// items' paths depend on the working folder. Neither may pass the root checks. (The
// checks are called directly: a whole job would also write its log and history under
// such a home, which for "/" is the real system.)
TEST_F(DeleteMode, AnUnusableHomeAllowsNothing) {
  char old_cwd[4096];
  ASSERT_TRUE(::getcwd(old_cwd, sizeof old_cwd));
  ASSERT_EQ(::chdir(f.home.root().c_str()), 0);  // so that "home" leads to the fixture
  for (const char* bad_home : {"/", "home"}) {
    // HOME belongs to the whole process, so it is set back after the loop together with the
    // working folder.
    setenv("HOME", bad_home, 1);
    CleanRoots roots = clean_roots(f.ctx.roots);
    EXPECT_FALSE(roots.home) << bad_home;
    // Under HOME "/", "~/d/tree/c.txt" is "/d/tree/c.txt", which does not exist.
    std::string tilde_text =
        std::string(bad_home) == "/" ? "路径已不存在" : "路径不在允许清理范围内";
    // With the relative home, "~/d/tree/c.txt" leads to a file that exists through the working
    // folder, so its refusal comes from the range check and not from a missing file.
    for (const auto& [item, text] :
         {std::pair{f.item(f.home.path("d/tree"), 2), std::string("路径不在允许清理范围内")},
          std::pair{f.item("~/d/tree/c.txt", 1), tilde_text}})
      for (CleanMode mode : {CleanMode::trash, CleanMode::permanent_delete}) {
        auto checked = check_clean_item(item, mode, default_prefs(), roots);
        ASSERT_FALSE(checked) << bad_home << " " << item.path;
        EXPECT_EQ(checked.error(), text) << bad_home << " " << item.path;
      }
  }
  setenv("HOME", f.home.home().c_str(), 1);
  ASSERT_EQ(::chdir(old_cwd), 0);
}

TEST(CleanJobTrash, ASwapBetweenCheckAndMoveIsNotHandedToTheTrash) {
  test::CleanJobFixture f;
  f.home.write("c/dir/f", "f");
  auto before = test::tree_snapshot(f.outside);
  RemovalHooks hooks;
  hooks.between_check_and_act = [&](const CheckedTarget&) {
    fs::rename(f.home.path("c/dir"), f.home.path("c/dir-was"));
    fs::create_symlink(f.outside + "/dir", f.home.path("c/dir"));
  };
  run_clean_job(f.ctx, f.job({f.item("~/c/dir", 1)}), hooks);
  EXPECT_TRUE(f.trash->moved().empty());
  EXPECT_EQ(test::tree_snapshot(f.outside), before);
  // The same text as for a path that is gone: the name still exists but no longer leads to the
  // folder that was checked.
  EXPECT_EQ(f.progress().back()["lastFailureReason"], "路径已不存在");
}

TEST(CleanJobTrash, ATrashFailureIsRecordedWithTheFacilityText) {
  test::CleanJobFixture f;
  f.home.write("c/x", "x");
  // Makes the fixture's Trash fail. The reason gains a prefix in front of this text, and the
  // failure is filed under "permission" instead of "io".
  f.trash->error = "Permission denied";
  run_clean_job(f.ctx, f.job({f.item("~/c/x", 1)}));
  auto history = load_clean_history();
  ASSERT_TRUE(history);
  ASSERT_EQ(history->front().failures.size(), 1u);
  EXPECT_EQ(history->front().failures[0].reason,
            "Error during a `trash` operation: Permission denied");
  EXPECT_EQ(history->front().failures[0].category, "permission");
  EXPECT_TRUE(fs::exists(f.home.path("c/x")));
}

TEST(CleanJobTrash, AHomeReachedThroughALinkStillCleans) {
  test::CleanJobFixture f;
  f.home.write("c/x", "x");
  std::string link = f.home.root() + "/home-link";
  fs::create_symlink(f.home.home(), link);
  setenv("HOME", link.c_str(), 1);
  run_clean_job(f.ctx, f.job({f.item("~/c/x", 1)}));
  setenv("HOME", f.home.home().c_str(), 1);
  // The item was written through the linked home, but the Trash must receive its path in the real
  // one.
  EXPECT_EQ(f.trash->moved(), std::vector<std::string>{f.home.path("c/x")});
}

}  // namespace
}  // namespace pt
