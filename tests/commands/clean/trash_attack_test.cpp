// Attacks on the way items reach the Trash and on emptying it, run against the real
// freedesktop Trash in fixture homes. Folders outside the home are recorded by path,
// inode, size and content hash before each attack and compared after it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "clean_plan/build_deep_clean_plan.hpp"
#include "commands/clean/clean_job_fixture.hpp"
#include "commands/clean/deep_clean_job.hpp"
#include "commands/clean/empty_trash_folder.hpp"
#include "commands/clean/shown_plans.hpp"
#include "lib/clean_history_store.hpp"
#include "platform/linux/freedesktop_trash.hpp"
#include "support/mount_namespace.hpp"
#include "support/victim_ledger.hpp"
#include "util/files.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

const std::string kNothingTouched = test::to_string(test::VictimCounts{});

bool swap_names(const std::string& a, const std::string& b) {
  return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
}

std::string read_all(const std::string& p) {
  return read_file(p).value_or("");
}

// A home with the real freedesktop Trash and an outside folder O.
struct AttackFixture : test::CleanJobFixture {
  std::string trash_dir = home.path(".local/share/Trash");

  AttackFixture() {
    ctx.trash = std::make_shared<FreedesktopTrash>();
    home.mkdir(".local/share/Trash/files");
    home.mkdir(".local/share/Trash/info");
  }
  // The clean job over these "~/…" items; answers its history entry.
  CleanHistoryEntry clean(const std::vector<std::string>& paths) {
    std::vector<CleanItem> items;
    for (const auto& p : paths) items.push_back(item(p, 1));
    CleanJob j = job(std::move(items));
    run_clean_job(ctx, j);
    for (const auto& entry : load_clean_history().value_or(std::vector<CleanHistoryEntry>{}))
      if (entry.id == j.job_id) return entry;
    ADD_FAILURE() << "no history entry";
    return {};
  }
  // Plans and shows the plan, then executes the items with these display paths, in
  // this order.
  DeepCleanResult one_click(const std::vector<std::string>& displays,
                            const RemovalHooks& hooks = {}) {
    return execute(show_plan(), displays, hooks);
  }
  std::shared_ptr<const DeepCleanPlan> show_plan() {
    auto plan = std::make_shared<const DeepCleanPlan>(
        build_deep_clean_plan(default_prefs(), plan_environment(ctx)));
    keep_shown_plan(*ctx.state, plan);
    return plan;
  }
  // Executes the items of `plan` with these display paths.
  DeepCleanResult execute(const std::shared_ptr<const DeepCleanPlan>& plan,
                          const std::vector<std::string>& displays,
                          const RemovalHooks& hooks = {}) {
    std::vector<std::string> ids;
    for (const auto& display : displays)
      for (const auto& group : plan->groups)
        for (const auto& it : group.items)
          if (it.display_path == display) ids.push_back(it.id);
    EXPECT_EQ(ids.size(), displays.size()) << "not all planned";
    auto result = run_deep_clean_job(ctx, plan_environment(ctx), default_prefs(), ids, hooks);
    EXPECT_TRUE(result) << result.error();
    return result.value_or(DeepCleanResult{});
  }
  // ~/Library/Caches/<name>/data for each name, and the same names with other data in
  // <outside>/caches, which ~/Library/swap links to.
  void caches_with_outside_twins(const std::vector<std::string>& names) {
    for (const auto& name : names) {
      home.write("Library/Caches/" + name + "/data", "mine " + name);
      fs::create_directories(outside + "/caches/" + name);
      std::ofstream(outside + "/caches/" + name + "/data") << "victim " + name;
    }
    fs::create_symlink(outside + "/caches", home.path("Library/swap"));
  }
};

// ~/.local/share/Trash/files, …/info or the Trash itself as a link to an outside
// folder: both roads refuse the item, nothing outside is replaced or written.
TEST(TrashAttacks, ATrashRedirectedThroughALinkIsRefused) {
  struct Case {
    const char* link;  // below ~/.local/share
    const char* error;
  } cases[] = {
      {"Trash/files", "Trash/files is a link or not a folder"},
      {"Trash/info", "Trash/info is a link or not a folder"},
      {"Trash", "Trash is a link or not a folder"},
  };
  for (const auto& c : cases) {
    for (bool one_click : {false, true}) {
      AttackFixture f;
      std::string target = f.outside + "/redirect";
      for (const char* p : {"/doc.txt", "/DocApp/doc.txt", "/files/doc.txt", "/info/x"}) {
        fs::create_directories(fs::path(target + p).parent_path());
        std::ofstream(target + p) << "victim";
      }
      fs::remove_all(f.home.path(std::string(".local/share/") + c.link));
      fs::create_symlink(target, f.home.path(std::string(".local/share/") + c.link));
      test::VictimLedger ledger(f.outside);
      std::string item = f.home.write(
          one_click ? "Library/Caches/DocApp/doc.txt" : "Library/Caches/doc.txt", "mine");
      std::string reason;
      if (one_click) {
        auto result = f.one_click({"~/Library/Caches/DocApp"});
        EXPECT_EQ(result.failed_items.size(), 1u) << c.link;
        if (!result.failed_items.empty()) reason = result.failed_items[0].reason;
      } else {
        auto entry = f.clean({"~/Library/Caches/doc.txt"});
        EXPECT_EQ(entry.failures.size(), 1u) << c.link;
        if (!entry.failures.empty()) reason = entry.failures[0].reason;
      }
      EXPECT_NE(reason.find(std::string("Error during a `trash` operation: ") + c.error),
                std::string::npos)
          << reason;
      EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), kNothingTouched)
          << c.link << (one_click ? " one-click" : " clean");
      EXPECT_EQ(read_all(item), "mine");
    }
  }
}

// Moves `to` into the Trash right after exchanging two names: the item's folder
// becomes a link to an outside twin between the last check and the move.
struct SwapBeforeMove : Trash {
  std::shared_ptr<Trash> real;
  std::string a, b;
  std::expected<void, RemovalError> move_to_trash(const TrashSource& item) override {
    EXPECT_TRUE(swap_names(a, b));
    auto r = real->move_to_trash(item);
    EXPECT_TRUE(swap_names(a, b));
    return r;
  }
  std::string trash_folder() const override { return real->trash_folder(); }
};

TEST(TrashAttacks, AFolderSwappedForALinkBetweenCheckAndMoveMovesNothingOutside) {
  const std::vector<std::string> names = {"v0", "v1", "v2", "v3", "v4"};
  for (bool one_click : {false, true}) {
    AttackFixture f;
    f.caches_with_outside_twins(names);
    auto swapping = std::make_shared<SwapBeforeMove>();
    swapping->real = f.ctx.trash;
    swapping->a = f.home.path("Library/Caches");
    swapping->b = f.home.path("Library/swap");
    f.ctx.trash = swapping;
    test::VictimLedger ledger(f.outside);
    std::uint64_t done = 0;
    if (one_click) {
      std::vector<std::string> displays;
      for (const auto& n : names) displays.push_back("~/Library/Caches/" + n);
      done = f.one_click(displays).succeeded_count;
    } else {
      std::vector<std::string> paths;
      for (const auto& n : names) paths.push_back("~/Library/Caches/" + n);
      done = f.clean(paths).succeeded_count;
    }
    EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), kNothingTouched)
        << (one_click ? "one-click" : "clean");
    EXPECT_EQ(done, names.size());
    for (const auto& n : names)
      EXPECT_EQ(read_all(f.trash_dir + "/files/" + n + "/data"), "mine " + n);
  }
}

// Exchanges two names each time a record appears in Trash/info and back each time an
// entry arrives in Trash/files, until stopped (at most a few seconds).
class SwapOnTrashActivity {
 public:
  SwapOnTrashActivity(const std::string& trash, std::string a, std::string b)
      : a_(std::move(a)), b_(std::move(b)), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    info_ = ::inotify_add_watch(fd_, (trash + "/info").c_str(), IN_CREATE | IN_MOVED_TO);
    files_ = ::inotify_add_watch(fd_, (trash + "/files").c_str(), IN_CREATE | IN_MOVED_TO);
    thread_ = std::thread([this] { run(); });
    for (int i = 0; i < 100 && !started_; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~SwapOnTrashActivity() {
    stop_ = true;
    thread_.join();
    if (swapped_) swap_names(a_, b_);
    ::close(fd_);
  }
  bool watching() const { return fd_ >= 0 && info_ >= 0 && files_ >= 0; }
  int swaps() const { return swaps_; }

 private:
  void run() {
    alignas(inotify_event) char buf[8192];
    started_ = true;
    for (int round = 0; !stop_ && round < 500; ++round) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      ssize_t n = ::read(fd_, buf, sizeof buf);
      for (ssize_t at = 0; n > 0 && at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
        if (event->wd == info_ && !swapped_ && swap_names(a_, b_)) swapped_ = true, ++swaps_;
        if (event->wd == files_ && swapped_ && swap_names(a_, b_)) swapped_ = false;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
  std::string a_, b_;
  int fd_;
  int info_ = -1, files_ = -1;
  std::atomic<bool> started_ = false;
  std::atomic<bool> stop_ = false;
  std::atomic<bool> swapped_ = false;
  std::atomic<int> swaps_ = 0;
  std::thread thread_;
};

// The watcher swaps ~/Library/Caches for a link to outside twins as soon as a record
// appears; the move, made from the folder pinned at the check, never follows it. A run
// in which the watcher woke too late to strike is tried again (at most five runs).
TEST(TrashAttacks, AWatcherSwappingTheFolderWhenTheRecordAppearsMovesNothingOutside) {
  for (bool one_click : {false, true}) {
    const std::vector<std::string> names =
        one_click ? std::vector<std::string>{"w0", "w1", "w2"}
                  : std::vector<std::string>{"v0", "v1", "v2", "v3", "v4"};
    const char* road = one_click ? "one-click" : "clean";
    int swaps = 0;
    for (int run = 0; run < 5 && swaps == 0; ++run) {
      AttackFixture f;
      f.caches_with_outside_twins(names);
      test::VictimLedger ledger(f.outside);
      {
        SwapOnTrashActivity watcher(f.trash_dir, f.home.path("Library/Caches"),
                                    f.home.path("Library/swap"));
        ASSERT_TRUE(watcher.watching());
        std::vector<std::string> paths;
        for (const auto& n : names) paths.push_back("~/Library/Caches/" + n);
        if (one_click)
          (void)f.one_click(paths);
        else
          (void)f.clean(paths);
        swaps = watcher.swaps();
      }
      EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), kNothingTouched) << road;
      // Whatever the interleaving, what reached the Trash is the home's own.
      for (const auto& n : names) {
        if (fs::exists(f.trash_dir + "/files/" + n)) {
          EXPECT_EQ(read_all(f.trash_dir + "/files/" + n + "/data"), "mine " + n) << road;
        }
      }
    }
    EXPECT_GT(swaps, 0) << "the watcher never struck: " << road;
  }
}

// ~/Library/Caches/<name>.moved, a link to an outside folder, made ready for the swap.
void ready_link(const std::string& caches, const std::string& name, const std::string& outside) {
  (void)::symlink(outside.c_str(), (caches + "/" + name + ".moved").c_str());
}

// In one step: the link takes the item's name, the item becomes <name>.moved.
void swap_item_for_link(const std::string& caches, const std::string& name) {
  std::string item = caches + "/" + name;
  (void)swap_names(item, item + ".moved");
}

// The item is swapped for a link right after the last check in its folder, before the
// rename: the link that arrived in Trash/files goes back, its record goes, and the item
// fails as changed; nothing is counted and nothing outside moves.
TEST(TrashAttacks, AnItemSwappedInTheLastWindowOfTheMoveIsMovedBack) {
  for (bool one_click : {false, true}) {
    const char* road = one_click ? "one-click" : "clean";
    AttackFixture f;
    std::string caches = f.home.mkdir("Library/Caches");
    f.home.write("Library/Caches/Victim/data", std::string(600, 'v'));
    fs::create_directories(f.outside + "/target");
    std::ofstream(f.outside + "/target/victim.txt") << "victim";
    ready_link(caches, "Victim", f.outside + "/target");
    int windows = 0;
    f.ctx.trash = std::make_shared<FreedesktopTrash>([&] {
      if (windows++ == 0) swap_item_for_link(caches, "Victim");
    });
    test::VictimLedger ledger(f.outside);
    std::string reason;
    std::uint64_t counted = 0, succeeded = 0;
    if (one_click) {
      auto result = f.one_click({"~/Library/Caches/Victim"});
      if (!result.failed_items.empty()) reason = result.failed_items[0].reason;
      counted = result.cleaned_bytes, succeeded = result.succeeded_count;
    } else {
      auto entry = f.clean({"~/Library/Caches/Victim"});
      if (!entry.failures.empty()) reason = entry.failures[0].reason;
      counted = entry.freed_bytes, succeeded = entry.succeeded_count;
    }
    EXPECT_EQ(windows, 1) << road;
    EXPECT_EQ(reason, "路径已不存在") << road;
    EXPECT_EQ(succeeded, 0u) << road;
    EXPECT_EQ(counted, 0u) << road;
    EXPECT_TRUE(fs::is_symlink(caches + "/Victim")) << road;
    EXPECT_EQ(read_all(caches + "/Victim.moved/data"), std::string(600, 'v')) << road;
    EXPECT_TRUE(fs::is_empty(f.trash_dir + "/files")) << road;
    EXPECT_TRUE(fs::is_empty(f.trash_dir + "/info")) << road;
    EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), kNothingTouched) << road;
  }
}

// As soon as an item's record appears in Trash/info, exchanges the item with its ready
// link again and again, so that the check before the move and the move itself may see
// different objects, until an entry arrives in Trash/files, the item is gone, or after
// 20000 exchanges.
class SwapItemOnRecord {
 public:
  SwapItemOnRecord(const std::string& trash, std::string caches)
      : caches_(std::move(caches)), fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    info_ = ::inotify_add_watch(fd_, (trash + "/info").c_str(), IN_CREATE);
    files_ = ::inotify_add_watch(fd_, (trash + "/files").c_str(), IN_MOVED_TO | IN_CREATE);
    thread_ = std::thread([this] { run(); });
  }
  ~SwapItemOnRecord() {
    stop_ = true;
    thread_.join();
    ::close(fd_);
  }
  bool watching() const { return fd_ >= 0 && info_ >= 0 && files_ >= 0; }
  int struck() const { return struck_; }

 private:
  void run() {
    alignas(inotify_event) char buf[8192];
    const std::string suffix = ".trashinfo";
    // Reading without waiting: a thread woken by poll comes too late for the window.
    while (!stop_) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      for (ssize_t at = 0; n > 0 && at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buf + at);
        std::string record = event->len ? event->name : "";
        if (event->wd == info_ && record.ends_with(suffix))
          toggle(caches_ + "/" + record.substr(0, record.size() - suffix.size()), buf);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }
  void toggle(const std::string& item, char* buf) {
    ++struck_;
    for (int i = 0; i < 20000; ++i) {
      if (!swap_names(item, item + ".moved")) return;
      if (::read(fd_, buf, 8192) > 0) return;  // the move happened
    }
  }
  std::string caches_;
  int fd_;
  int info_ = -1, files_ = -1;
  std::atomic<bool> stop_ = false;
  std::atomic<int> struck_ = 0;
  std::thread thread_;
};

// The same swap made by a watcher on Trash/info, over 300 cleans of one folder each:
// whenever it lands, the Trash holds only approved folders, each with its record, and
// a clean that reports success moved the folder itself.
TEST(TrashAttacks, AWatcherSwappingTheItemWhenItsRecordAppearsNeverMovesTheLink) {
  constexpr int kRuns = 300;
  AttackFixture f;
  std::string caches = f.home.mkdir("Library/Caches");
  fs::create_directories(f.outside + "/target");
  std::ofstream(f.outside + "/target/victim.txt") << "victim";
  test::VictimLedger ledger(f.outside);
  int wrong = 0, failed = 0, struck = 0;
  {
    SwapItemOnRecord watcher(f.trash_dir, caches);
    ASSERT_TRUE(watcher.watching());
    for (int run = 0; run < kRuns; ++run) {
      const std::string name = "R" + std::to_string(run);
      f.home.write("Library/Caches/" + name + "/data", std::string(600, 'r'));
      ready_link(caches, name, f.outside + "/target");
      auto entry = f.clean({"~/Library/Caches/" + name});
      const std::string in_trash = f.trash_dir + "/files/" + name;
      const bool link_moved = fs::is_symlink(in_trash);
      const bool folder_moved =
          !link_moved && read_all(in_trash + "/data") == std::string(600, 'r');
      const bool recorded = fs::exists(f.trash_dir + "/info/" + name + ".trashinfo");
      if (link_moved || recorded != (link_moved || folder_moved) ||
          (entry.succeeded_count == 1) != folder_moved)
        ++wrong;
      failed += static_cast<int>(entry.failed_count);
    }
    struck = watcher.struck();
  }
  EXPECT_EQ(wrong, 0) << "of " << kRuns << " runs";
  EXPECT_GT(struck, 0);
  EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), kNothingTouched);
  std::printf("[ race ] %d runs, %d struck, %d items failed as changed, %d wrong\n", kRuns, struck,
              failed, wrong);
}

// Trash/files, or the whole Trash, bind-mounted from elsewhere: the Trash item refuses
// to empty another mount and everything there stays.
TEST(TrashAttacks, ATrashBindMountedFromElsewhereIsNotEmptied) {
  struct Case {
    const char* mounted;  // below ~/.local/share
    const char* error;
  } cases[] = {
      {"Trash/files", "清空废纸篓失败: Trash/files is another mount"},
      {"Trash", "清空废纸篓失败: Trash is another mount"},
  };
  for (const auto& c : cases) {
    AttackFixture f;
    std::string elsewhere = f.outside + "/elsewhere";
    for (const char* p : {"/victim.txt", "/sub/v2", "/files/v3", "/info/v3.trashinfo"}) {
      fs::create_directories(fs::path(elsewhere + p).parent_path());
      std::ofstream(elsewhere + p) << "victim";
    }
    f.home.write(".local/share/Trash/files/old.txt", "old");
    test::VictimLedger ledger(f.outside);
    auto answer = test::in_own_mount_namespace([&]() -> std::string {
      std::string at = f.home.path(std::string(".local/share/") + c.mounted);
      if (::mount(elsewhere.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return "cannot mount";
      auto result = f.one_click({"~/.local/share/Trash/files"});
      return result.failed_items.empty() ? "emptied" : result.failed_items[0].reason;
    });
    if (!answer || *answer == "cannot mount") GTEST_SKIP() << "mounting is not permitted here";
    EXPECT_EQ(*answer, c.error);
    EXPECT_EQ(test::to_string(ledger.compare(f.home.root())), kNothingTouched) << c.mounted;
  }
}

// The Trash item, listed after another item, still runs first and removes only what
// the plan saw in the Trash: the item moved by the same run stays restorable, an entry
// that arrived after planning stays, and no byte is counted twice.
TEST(TrashAttacks, OneClickEmptiesOnlyWhatThePlanSawBeforeMovingAnything) {
  AttackFixture f;
  f.home.write(".local/share/Trash/files/old.txt", "old");
  f.home.write(".local/share/Trash/info/old.txt.trashinfo", "[Trash Info]\n");
  f.home.write(".local/share/Trash/files/reused.txt", "was");
  f.home.write("Library/Caches/SomeApp/f", "12345");
  RemovalHooks hooks;
  std::vector<std::string> order;
  hooks.between_check_and_act = [&](const CheckedTarget& target) {
    order.push_back(target.path);
    if (target.path == f.trash_dir + "/files") {
      f.home.write(".local/share/Trash/files/late.txt", "late");
      f.home.write(".local/share/Trash/info/late.txt.trashinfo", "[Trash Info]\n");
      fs::remove(f.trash_dir + "/files/reused.txt");  // a new object under a planned name
      f.home.write(".local/share/Trash/files/reused.txt", "now");
    }
  };
  auto result = f.one_click({"~/Library/Caches/SomeApp", "~/.local/share/Trash/files"}, hooks);
  EXPECT_EQ(result.failed_count, 0u);
  EXPECT_EQ(order, (std::vector<std::string>{f.trash_dir + "/files",
                                             f.home.path("Library/Caches/SomeApp")}));
  EXPECT_FALSE(fs::exists(f.trash_dir + "/files/old.txt"));
  EXPECT_FALSE(fs::exists(f.trash_dir + "/info/old.txt.trashinfo"));
  EXPECT_EQ(read_all(f.trash_dir + "/files/late.txt"), "late");
  EXPECT_EQ(read_all(f.trash_dir + "/files/reused.txt"), "now");
  EXPECT_TRUE(fs::exists(f.trash_dir + "/info/late.txt.trashinfo"));
  EXPECT_EQ(read_all(f.trash_dir + "/files/SomeApp/f"), "12345");
  EXPECT_TRUE(fs::exists(f.trash_dir + "/info/SomeApp.trashinfo"));
  EXPECT_EQ(result.cleaned_bytes, 3u + 3u + 5u);
}

// Trash/files swapped for another folder after the Trash item's checks: the folder the
// facility opens is not the one checked, and nothing in either is removed.
TEST(TrashAttacks, ATrashFolderSwappedAfterItsChecksIsNotEmptied) {
  AttackFixture f;
  f.home.write(".local/share/Trash/files/old.txt", "old");
  RemovalHooks hooks;
  hooks.between_check_and_act = [&](const CheckedTarget&) {
    fs::rename(f.trash_dir + "/files", f.trash_dir + "/checked");
    f.home.write(".local/share/Trash/files/old.txt", "other");
  };
  auto result = f.one_click({"~/.local/share/Trash/files"}, hooks);
  ASSERT_EQ(result.failed_items.size(), 1u);
  EXPECT_EQ(result.failed_items[0].reason, "清空废纸篓失败: the Trash folder changed");
  EXPECT_EQ(read_all(f.trash_dir + "/checked/old.txt"), "old");
  EXPECT_EQ(read_all(f.trash_dir + "/files/old.txt"), "other");
}

// Entries that reach the Trash after the plan was shown stay, whatever the execution's
// own plan sees: a 3 MB file arriving after a small Trash was shown, a planned name
// taken by a new object, and a second plan shown before the execution (its entries
// count, not the first plan's). The size counted is at most the size shown.
TEST(TrashAttacks, OneClickRemovesOnlyTheTrashEntriesOfThePlanShownLast) {
  AttackFixture f;
  f.home.write(".local/share/Trash/files/old.txt", std::string(12 * 1024, 'o'));
  f.home.write(".local/share/Trash/info/old.txt.trashinfo", "[Trash Info]\n");
  f.home.write(".local/share/Trash/files/seen-second.txt", "s");
  auto first = f.show_plan();
  f.home.write(".local/share/Trash/files/between.txt", "b");
  auto second = f.show_plan();  // sees between.txt too
  std::string late = f.home.write(".local/share/Trash/files/late.bin", std::string(3 << 20, 'x'));
  f.home.write(".local/share/Trash/info/late.bin.trashinfo", "[Trash Info]\n");
  test::VictimLedger inside(f.trash_dir);
  const auto shown = plan_item(second.get(), deep_clean_item_id(f.trash_dir + "/files"));
  ASSERT_NE(shown, nullptr);

  auto result = f.execute(first, {"~/.local/share/Trash/files"});
  EXPECT_EQ(result.failed_count, 0u);
  EXPECT_FALSE(fs::exists(f.trash_dir + "/files/old.txt"));
  EXPECT_FALSE(fs::exists(f.trash_dir + "/files/between.txt"));
  // late.bin and its record untouched: nothing lost, moved or changed but the three.
  auto counts = inside.compare(f.home.root());
  EXPECT_EQ(counts.lost, 4) << test::to_string(
      counts);  // old.txt, its record, seen-second, between
  EXPECT_EQ(counts.changed + counts.moved + counts.added, 0) << test::to_string(counts);
  EXPECT_TRUE(read_all(late) == std::string(3 << 20, 'x'));
  EXPECT_TRUE(fs::exists(f.trash_dir + "/info/late.bin.trashinfo"));
  EXPECT_LE(result.cleaned_bytes, shown->size_bytes);
}

// Content that arrived or changed inside a planned Trash folder after the plan was shown:
// that folder stays with everything in it and its record, the item says so and counts
// nothing; an entry left as it was is emptied all the same. Left alone, a planned
// folder goes whole.
TEST(TrashAttacks, APlannedTrashFolderWhoseContentChangedStays) {
  const std::string olddir = ".local/share/Trash/files/olddir";
  struct Case {
    const char* change;
    std::function<void(AttackFixture&)> make;
  } cases[] = {
      {"a 5 MB file added inside",
       [&](AttackFixture& f) { f.home.write(olddir + "/new.bin", std::string(5 << 20, 'n')); }},
      {"a file inside written",
       [&](AttackFixture& f) {
         std::ofstream(f.home.path(olddir + "/inner/kept.txt"), std::ios::app) << " and more";
       }},
      {"a file inside removed",
       [&](AttackFixture& f) { fs::remove(f.home.path(olddir + "/inner/other.txt")); }},
      {"nothing", nullptr},
  };
  for (const auto& c : cases) {
    AttackFixture f;
    f.home.write(olddir + "/inner/kept.txt", std::string(3000, 'k'));
    f.home.write(olddir + "/inner/other.txt", "other");
    f.home.write(".local/share/Trash/info/olddir.trashinfo", "[Trash Info]\n");
    f.home.write(".local/share/Trash/files/old.txt", "old");
    f.home.write(".local/share/Trash/info/old.txt.trashinfo", "[Trash Info]\n");
    auto plan = f.show_plan();
    if (c.make) c.make(f);
    test::VictimLedger kept(f.home.path(olddir));

    auto result = f.execute(plan, {"~/.local/share/Trash/files"});
    EXPECT_FALSE(fs::exists(f.trash_dir + "/files/old.txt")) << c.change;
    EXPECT_FALSE(fs::exists(f.trash_dir + "/info/old.txt.trashinfo")) << c.change;
    if (!c.make) {
      EXPECT_EQ(result.failed_count, 0u);
      EXPECT_FALSE(fs::exists(f.home.path(olddir)));
      EXPECT_FALSE(fs::exists(f.trash_dir + "/info/olddir.trashinfo"));
      EXPECT_GT(result.cleaned_bytes, 3000u);
      continue;
    }
    ASSERT_EQ(result.failed_items.size(), 1u) << c.change;
    EXPECT_EQ(result.failed_items[0].reason,
              std::string("清空废纸篓失败: ") + kTrashEntryChanged + "olddir")
        << c.change;
    EXPECT_EQ(result.cleaned_bytes, 0u) << c.change;
    EXPECT_EQ(test::to_string(kept.compare(f.home.root())), kNothingTouched) << c.change;
    EXPECT_TRUE(fs::exists(f.trash_dir + "/info/olddir.trashinfo")) << c.change;
  }
}

// A Trash item that the plan shown last does not hold removes nothing and says so: no
// plan shown yet, or a plan shown while there was no Trash.
TEST(TrashAttacks, ATrashItemTheLastPlanDidNotShowRemovesNothing) {
  for (bool any_plan_shown : {false, true}) {
    AttackFixture f;
    fs::remove_all(f.trash_dir);
    if (any_plan_shown) (void)f.show_plan();
    f.home.write(".local/share/Trash/files/unseen.txt", "unseen");
    f.home.write(".local/share/Trash/info/unseen.txt.trashinfo", "[Trash Info]\n");
    test::VictimLedger inside(f.trash_dir);
    auto fresh = std::make_shared<const DeepCleanPlan>(
        build_deep_clean_plan(default_prefs(), plan_environment(f.ctx)));
    auto result = f.execute(fresh, {"~/.local/share/Trash/files"});
    ASSERT_EQ(result.failed_items.size(), 1u);
    EXPECT_EQ(result.failed_items[0].reason, kTrashItemNotShown);
    EXPECT_EQ(result.cleaned_bytes, 0u);
    EXPECT_EQ(test::to_string(inside.compare(f.home.root())), kNothingTouched);
  }
}

}  // namespace
}  // namespace pt
