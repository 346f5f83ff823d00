/*
 * Tests the actions that look after files and settings in the user's own Library, login items and
 * home permissions. Each works on a temporary home with scripted program replies, and describe()
 * folds status, message and metrics into one line to compare. Where a dry run and an execution
 * share a fixture, the dry run comes first and must leave the files as they were, or the
 * execution's counts would no longer match. Files that must survive are checked along with those
 * that must go.
 */
#include "system_optimization/user_library_actions.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/tree_snapshot.hpp"
#include "support/unprivileged.hpp"
#include "system_optimization/broken_file_finders.hpp"
#include "system_optimization/maintenance_fixture.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

using test::cannot_start;
using test::describe;
using test::exits;
using test::MaintenanceFixture;

TEST(SavedStateActionTest, RemovesStatesOlderThanThirtyDays) {
  MaintenanceFixture f;
  const std::string dir = "Library/Saved Application State/";
  f.home.write(dir + "old.savedState/data.data", "1234");
  f.home.write(dir + "linked.savedState/windows.plist", "12");
  f.home.write("../outside/keep.txt", "keep");
  std::string outside = path_join(f.home.root(), "outside");
  // The link sits inside a folder due for removal and points out of the home. Removal has to
  // delete the link itself and never follow it.
  ASSERT_EQ(::symlink(path_join(outside, "keep.txt").c_str(),
                      f.home.path(dir + "linked.savedState/out").c_str()),
            0);
  f.home.write(dir + "recent.savedState/data.data", "1");
  // Ages are set after the writes, because adding an entry to a folder renews its modification
  // time.
  f.home.age(dir + "old.savedState", 31);
  f.home.age(dir + "linked.savedState", 45);
  f.home.age(dir + "recent.savedState", 30);  // exactly 30 days is not older

  auto dry = MaintenanceFixture::dry_run();
  // 6 bytes are the 4 of data.data and the 2 of windows.plist. The link's target, another 4 bytes,
  // is not counted.
  EXPECT_EQ(
      describe(saved_state_cleanup(dry, f.env())),
      R"(wouldApply | 将清理 2 个 30 天以上 savedState {"candidateBytes":6,"candidateCount":2})");
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(
      describe(saved_state_cleanup(run, f.env())),
      R"(applied | 已清理 2 个旧 App savedState {"candidateBytes":6,"candidateCount":2,"removedCount":2})");
  EXPECT_EQ(test::tree_snapshot(f.home.path(dir)),
            (std::map<std::string, std::string>{{"recent.savedState", "dir"},
                                                {"recent.savedState/data.data", "file:1"}}));
  EXPECT_EQ(test::tree_snapshot(outside),
            (std::map<std::string, std::string>{{"keep.txt", "file:keep"}}));
  // A second execution finds nothing left to do and reports no removedCount.
  EXPECT_EQ(describe(saved_state_cleanup(run, f.env())),
            R"(alreadyOptimal | App saved states already optimal {"candidateCount":0})");
  // Removal happens in the process itself, without a program such as rm.
  EXPECT_TRUE(f.runner.runs.empty());

  // Without a home there is no folder to look in, so the action skips instead of reporting an
  // optimal state.
  f.home_folder.reset();
  EXPECT_EQ(describe(saved_state_cleanup(run, f.env())), "skipped | 无法定位用户 HOME");
}

TEST(BrokenConfigsActionTest, LintsOnlyTheUsersOwnPreferenceFiles) {
  MaintenanceFixture f;
  // Of these, only good.plist and bad.plist are candidates: system-owned names are passed over,
  // and so is a file in an ordinary subfolder. ByHost is the exception and is searched to any
  // depth used here.
  for (const char* name : {"com.apple.finder.plist", ".GlobalPreferences.plist",
                           "loginwindow.plist", "good.plist", "bad.plist", "sub/deep.plist"})
    f.home.write(std::string("Library/Preferences/") + name, "<plist/>");
  f.home.write("Library/Preferences/ByHost/x/y.plist", "<plist/>");
  // Not files the lint could judge: a folder and a link under list names.
  f.home.mkdir("Library/Preferences/folder.plist");
  ASSERT_EQ(::symlink("bad.plist", f.home.path("Library/Preferences/link.plist").c_str()), 0);
  // The reply for plutil with other arguments; the exact command lines scripted next take
  // precedence over it.
  f.runner.on_program("plutil", exits(0));
  f.runner.on("plutil", {"-lint", f.home.path("Library/Preferences/bad.plist")}, exits(1));
  f.runner.on("plutil", {"-lint", f.home.path("Library/Preferences/ByHost/x/y.plist")}, exits(1));

  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(fix_broken_configs(dry, f.env())),
            R"(wouldApply | 将修复 2 个损坏偏好文件 {"brokenCount":2})");
  std::vector<std::string> linted;
  // Argument 0 is -lint and argument 1 the file. The names are sorted because a folder is listed
  // in no fixed order.
  for (const auto& run : f.runner.runs) linted.push_back(path_file_name(run.args.at(1)));
  std::sort(linted.begin(), linted.end());
  EXPECT_EQ(linted, (std::vector<std::string>{"bad.plist", "good.plist", "y.plist"}));

  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(fix_broken_configs(run, f.env())),
            R"(applied | 已修复 2 个损坏偏好文件 {"brokenCount":2,"removedCount":2})");
  EXPECT_FALSE(path_exists(f.home.path("Library/Preferences/bad.plist")));
  EXPECT_FALSE(path_exists(f.home.path("Library/Preferences/ByHost/x/y.plist")));
  EXPECT_TRUE(path_exists(f.home.path("Library/Preferences/good.plist")));
  EXPECT_TRUE(path_exists(f.home.path("Library/Preferences/folder.plist")));
}

// A file is broken only when the lint ran and itself exited with a failure. If a lint that cannot
// start counted too, an execution without plutil would delete healthy preference files.
TEST(BrokenConfigsActionTest, NothingIsBrokenWhenTheLintCannotRun) {
  MaintenanceFixture f;
  f.home.write("Library/Preferences/bad.plist", "garbage");
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(fix_broken_configs(run, f.env())),
            R"(alreadyOptimal | All preference files valid {"brokenCount":0})");
  EXPECT_TRUE(path_exists(f.home.path("Library/Preferences/bad.plist")));
  // A lint killed by a signal proves nothing either.
  f.runner.on_program("plutil", exits(-1));
  EXPECT_EQ(describe(fix_broken_configs(run, f.env())),
            R"(alreadyOptimal | All preference files valid {"brokenCount":0})");
}

TEST(DsStoreActionTest, WritesTheSettingAndSaysWhenItCouldNot) {
  const std::vector<std::string> read_net{"read", "com.apple.desktopservices",
                                          "DSDontWriteNetworkStores"};
  const std::vector<std::string> read_usb{"read", "com.apple.desktopservices",
                                          "DSDontWriteUSBStores"};
  const std::vector<std::string> write_net{"write", "com.apple.desktopservices",
                                           "DSDontWriteNetworkStores", "-bool", "true"};
  const std::vector<std::string> write_usb{"write", "com.apple.desktopservices",
                                           "DSDontWriteUSBStores", "-bool", "true"};
  // An execution writes both keys once either is off, and changedCount is the number of writes
  // that worked. The status depends on whether both keys end up on, so rows two and three share
  // the count 1 but differ: in row three the network key was already on before its write failed.
  struct Case {
    const char* net_value;
    int net_write, usb_write;
    const char* expected;
  } cases[] = {
      {"1", 0, 0,
       R"(applied | .DS_Store prevention enabled on network & USB volumes {"changedCount":2})"},
      {"", 0, 1, R"(warning | .DS_Store prevention could not be enabled {"changedCount":1})"},
      // The network key was on already; rewriting it failed, the USB key is now on.
      {"1", 1, 0,
       R"(applied | .DS_Store prevention enabled on network & USB volumes {"changedCount":1})"},
  };
  for (const auto& c : cases) {
    MaintenanceFixture f;
    f.runner.on("defaults", read_net, exits(0, c.net_value));
    f.runner.on("defaults", read_usb, exits(1, ""));
    f.runner.on("defaults", write_net, exits(c.net_write));
    f.runner.on("defaults", write_usb, exits(c.usb_write));
    auto run = MaintenanceFixture::execution();
    EXPECT_EQ(describe(prevent_network_dsstore(run, f.env())), c.expected);
  }
  MaintenanceFixture f;
  // The USB key has no scripted reply and so counts as off. The dry run counts keys still to
  // change, here 1, not writes.
  f.runner.on("defaults", read_net, exits(0, "1"));
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(
      describe(prevent_network_dsstore(dry, f.env())),
      R"(wouldApply | .DS_Store prevention will be enabled on network & USB volumes {"changedCount":1})");
  f.runner.on("defaults", read_usb, exits(0, "1"));
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(prevent_network_dsstore(run, f.env())),
            "alreadyOptimal | .DS_Store prevention already enabled on network & USB volumes");
  // With both keys on, even an execution must not write.
  for (const auto& line : f.runner.lines_of("defaults"))
    EXPECT_TRUE(line.starts_with("defaults read"));
}

TEST(SharedFileListActionTest, RepairsBrokenListsOutsideRecentDocuments) {
  MaintenanceFixture f;
  auto dry = MaintenanceFixture::dry_run();
  // A missing folder is skipped, not called optimal, because nothing was examined.
  EXPECT_EQ(describe(shared_file_list_repair(dry, f.env())),
            "skipped | Shared file lists directory not found");
  const std::string dir = "Library/Application Support/com.apple.sharedfilelist/";
  f.home.write(dir + "a.sfl2", "x");
  f.home.write(dir + "b.sfl3", "x");
  // This list would fail the lint, but the recent documents folder is left out of the search. The
  // .sfl file below is left out by its extension.
  f.home.write(dir + "com.apple.LSSharedFileList.ApplicationRecentDocuments/c.sfl2", "x");
  f.home.write(dir + "d.sfl", "x");
  // Failure is the default, so a file linted by mistake would raise brokenCount as well as the
  // number of runs.
  f.runner.on_program("plutil", exits(1));
  f.runner.on("plutil", {"-lint", f.home.path(dir + "b.sfl3")}, exits(0));
  EXPECT_EQ(describe(shared_file_list_repair(dry, f.env())),
            R"(wouldApply | 将修复 1 个损坏 shared file list {"brokenCount":1})");
  EXPECT_EQ(f.runner.runs.size(), 2u);  // a.sfl2 and b.sfl3 only
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(shared_file_list_repair(run, f.env())),
            R"(applied | 已修复 1 个损坏 shared file list {"brokenCount":1,"removedCount":1})");
  EXPECT_FALSE(path_exists(f.home.path(dir + "a.sfl2")));
  EXPECT_TRUE(path_exists(
      f.home.path(dir + "com.apple.LSSharedFileList.ApplicationRecentDocuments/c.sfl2")));
}

TEST(LoginItemsActionTest, LooksUpEachItemUnderThreeNames) {
  MaintenanceFixture f;
  const std::vector<std::string> ask{
      "-e", "tell application \"System Events\" to get the name of every login item"};
  auto dry = MaintenanceFixture::dry_run();
  // osascript cannot start yet, which reads as an empty list of items.
  EXPECT_EQ(describe(login_items_audit(dry, f.env())),
            R"(alreadyOptimal | No login items found {"checkedCount":0})");
  // Two names survive, Foo Helper and Zed, which gives checkedCount 2.
  f.runner.on("osascript", ask, exits(0, "Foo Helper, Bar's App, , Zed\n"));
  std::string app = f.home.mkdir("Applications/Foo.app");
  f.runner.on_program("mdfind", exits(0, ""));
  // The first hit does not exist on disk and the second does. One existing path is enough to make
  // the item healthy, while a stale search hit alone would not be.
  f.runner.on("mdfind", {"kMDItemFSName == 'Foo.app'"},
              exits(0, "/nowhere/Foo.app\n" + app + "\n"));
  // The audit only reports, so both modes must give the same answer and start the same lookups.
  for (bool dry_run : {true, false}) {
    f.runner.runs.clear();
    auto options = dry_run ? MaintenanceFixture::dry_run() : MaintenanceFixture::execution();
    EXPECT_EQ(
        describe(login_items_audit(options, f.env())),
        R"(warning | 1 broken login item(s); remove via System Settings {"brokenCount":1,"checkedCount":2})");
    // Foo Helper is found under its third name. Zed has no space or suffix to lose, so its three
    // names are equal and the same query runs three times before it counts as broken.
    EXPECT_EQ(
        f.runner.lines_of("mdfind"),
        (std::vector<std::string>{
            "mdfind kMDItemFSName == 'Foo Helper.app'", "mdfind kMDItemFSName == 'FooHelper.app'",
            "mdfind kMDItemFSName == 'Foo.app'", "mdfind kMDItemFSName == 'Zed.app'",
            "mdfind kMDItemFSName == 'Zed.app'", "mdfind kMDItemFSName == 'Zed.app'"}));
  }
  f.runner.on("osascript", ask, exits(0, "Foo Helper"));
  EXPECT_EQ(
      describe(login_items_audit(dry, f.env())),
      R"(alreadyOptimal | Login items all healthy (1 checked) {"brokenCount":0,"checkedCount":1})");
}

// Agent a names an existing tool, b an absolute path that is gone, c no program at all, and d the
// bare name foo. Only b is provably broken; a bare name cannot be checked as a path, and an
// unreadable value proves nothing.
TEST(LaunchAgentsActionTest, OnlyAnAbsoluteMissingProgramMakesAnAgentBroken) {
  MaintenanceFixture f;
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(launch_agents_cleanup(dry, f.env())),
            R"(alreadyOptimal | Launch Agents all healthy {"brokenCount":0})");
  std::string tool = f.home.write("bin/tool", "");
  std::string a = f.home.write("Library/LaunchAgents/a.plist", "");
  std::string b = f.home.write("Library/LaunchAgents/b.plist", "");
  std::string c = f.home.write("Library/LaunchAgents/c.plist", "");
  std::string d = f.home.write("Library/LaunchAgents/d.plist", "");
  f.home.write("Library/LaunchAgents/e.txt", "");
  auto print = [](const char* key, const std::string& plist) {
    return std::vector<std::string>{"-c", std::string("Print ") + key, plist};
  };
  f.runner.on_program("PlistBuddy", exits(1, ""));
  f.runner.on("PlistBuddy", print(":ProgramArguments:0", a), exits(0, tool + "\n"));
  // The program may stand under either key: a has it in ProgramArguments, b in Program, so both
  // must be read before an agent is judged.
  f.runner.on("PlistBuddy", print(":Program", b),
              exits(0, "/Applications/Gone.app/Contents/MacOS/gone"));
  f.runner.on("PlistBuddy", print(":ProgramArguments:0", d), exits(0, "foo"));

  EXPECT_EQ(describe(launch_agents_cleanup(dry, f.env())),
            R"(wouldApply | 将清理 1 个 broken LaunchAgent {"brokenCount":1})");
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(launch_agents_cleanup(run, f.env())),
            R"(applied | 已清理 1 个 broken LaunchAgent {"brokenCount":1,"removedCount":1})");
  // The runs of the dry run are still in this list, so the single unload also shows that the dry
  // run unloaded nothing.
  EXPECT_EQ(f.runner.lines_of("launchctl"), std::vector<std::string>{"launchctl unload " + b});
  EXPECT_FALSE(path_exists(b));
  for (const auto& kept : {a, c, d}) EXPECT_TRUE(path_exists(kept)) << kept;
}

TEST(LaunchAgentsActionTest, PlistBuddyFromItsFixedPlaceWhenTheNameCannotStart) {
  MaintenanceFixture f;
  std::string plist = f.home.write("Library/LaunchAgents/a.plist", "");
  // Only the fixed path is scripted. The bare name cannot start, which is what leads to the second
  // attempt.
  f.runner.on(f.paths.plist_buddy, {"-c", "Print :ProgramArguments:0", plist},
              exits(0, "/bin/x\n"));
  EXPECT_EQ(read_plist_value(f.env(), plist, ":ProgramArguments:0"), "/bin/x");
  EXPECT_EQ(f.runner.lines(), (std::vector<std::string>{
                                  "PlistBuddy -c Print :ProgramArguments:0 " + plist,
                                  f.paths.plist_buddy + " -c Print :ProgramArguments:0 " + plist}));
  // Neither the name nor the fixed path can start for this key, and the result is no value instead
  // of empty text.
  EXPECT_EQ(read_plist_value(f.env(), plist, ":Program"), std::nullopt);
}

// A problem is an owner that differs from USER or a home the user cannot write. The repair then
// asks for the numeric id and passes it to a single diskutil run under sudo.
TEST(PermissionRepairActionTest, OwnerOrWriteProblemsLeadToOneResetWithTheNumericId) {
  MaintenanceFixture f;
  f.runner.on("stat", {"-f", "%Su", f.home.home()}, exits(0, "alice\n"));
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(disk_permissions_repair(dry, f.env())),
            "alreadyOptimal | User directory permissions already optimal");
  f.variables["USER"] = "bob";
  EXPECT_EQ(describe(disk_permissions_repair(dry, f.env())),
            "wouldApply | 检测到用户目录权限异常，将运行 diskutil resetUserPermissions");
  // With USER unset, no owner can match, so this also counts as a problem. It stays unset below,
  // so each execution has something to repair.
  f.variables.erase("USER");
  EXPECT_EQ(describe(disk_permissions_repair(dry, f.env())),
            "wouldApply | 检测到用户目录权限异常，将运行 diskutil resetUserPermissions");

  // An id that is empty, missing or not made of digits ends the repair before sudo: the expected
  // list of sudo lines is empty, and "-rf" never becomes an argument.
  struct Case {
    test::Reply id;
    int sudo_exit;
    const char* expected;
    std::vector<std::string> sudo_lines;
  } cases[] = {
      {exits(0, "501\n"),
       0,
       "applied | User directory permissions repaired",
       {"sudo -n diskutil resetUserPermissions / 501"}},
      {exits(0, "501\n"),
       1,
       "warning | 用户目录权限修复失败",
       {"sudo -n diskutil resetUserPermissions / 501"}},
      {exits(0, ""), 0, "warning | 用户目录权限修复失败", {}},
      {cannot_start(), 0, "warning | 用户目录权限修复失败", {}},
      {exits(0, "-rf"), 0, "warning | 用户目录权限修复失败", {}},
  };
  for (const auto& c : cases) {
    // Earlier runs are cleared, or sudo lines of the previous row would be compared too.
    f.runner.runs.clear();
    f.runner.on("id", {"-u"}, c.id);
    f.runner.on_program("sudo", exits(c.sudo_exit));
    auto run = MaintenanceFixture::execution();
    EXPECT_EQ(describe(disk_permissions_repair(run, f.env())), c.expected);
    EXPECT_EQ(f.runner.lines_of("sudo"), c.sudo_lines);
  }
  // Without a home there is nothing whose owner could be wrong, so the answer is optimal even with
  // USER unset.
  f.home_folder.reset();
  EXPECT_EQ(describe(disk_permissions_repair(dry, f.env())),
            "alreadyOptimal | User directory permissions already optimal");
}

TEST(PermissionRepairActionTest, AHomeTheUserCannotWriteIsAProblem) {
  MaintenanceFixture f;
  // The owner is the expected one, which leaves write access as the only possible problem.
  f.runner.on("stat", {"-f", "%Su", f.home.home()}, exits(0, "alice"));
  test::open_up_to_root(f.home.home());
  // Root passes write checks regardless of the mode bits, so the action has to run as an ordinary
  // user. Its description is handed back and compared outside.
  auto answer = test::run_unprivileged([&] {
    auto dry = MaintenanceFixture::dry_run();
    return describe(disk_permissions_repair(dry, f.env()));
  });
  EXPECT_EQ(answer, "wouldApply | 检测到用户目录权限异常，将运行 diskutil resetUserPermissions");
}

}  // namespace
}  // namespace pt
