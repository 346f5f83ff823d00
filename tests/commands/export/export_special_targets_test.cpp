// What may stand at an export's target: a link is replaced (the file it points to keeps
// its bytes, inode and mode), a FIFO, device, socket or folder is refused at once and
// left as it was.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "lib/clean_history_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "support/fifo_release.hpp"
#include "support/history_entry.hpp"
#include "support/temp_home.hpp"
#include "support/test_context.hpp"
#include "support/victim_ledger.hpp"
#include "util/files.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/replace_file.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;
using test::kAppData;
using test::TempHome;
using test::TestContext;

// Binds a Unix socket at `path` (the file stays after the descriptor is closed).
bool make_socket_file(const std::string& path) {
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
  // Zero filling supplies the terminating null byte, since the copy below writes only the
  // characters of the path.
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // The path must be strictly shorter than sun_path to leave room for that null byte; a longer one
  // is refused rather than cut, which would bind a different name.
  if (!fd.valid() || path.size() >= sizeof addr.sun_path) return false;
  path.copy(addr.sun_path, path.size());
  return ::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
}

struct SpecialTargets : ::testing::Test {
  TempHome home;
  TestContext t;

  // Gives each of the three exports something to find: a log for the date, a history entry and a
  // stored scan result. Without its source an export would fail before it looked at the target.
  void SetUp() override {
    home.write(kAppData + "logs/2026-05-05.txt", "older lines\n");
    ASSERT_TRUE(append_clean_history(test::history_entry("entry-1"),
                                     HistoryRetention{std::chrono::system_clock::now(), 30}));
    ScanResult result;
    result.scan_id = "scan-1";
    store_scan_result(*t.context().state->scan_results, result);
  }

  using Export = std::function<Result<Json>(SpecialTargets&, const std::string&)>;
  // Pairs an export with the text it puts before a write error. The run function takes the fixture
  // as an argument because exports() is static and has no instance to capture.
  struct Named {
    const char* name;
    Export run;
    const char* failure_prefix;
  };
  static std::vector<Named> exports() {
    return {
        {"log",
         [](SpecialTargets& s, const std::string& out) {
           return s.t.call("export_log_for_date",
                           Json{{"date", "2026-05-05"}, {"outputPath", out}});
         },
         "导出日志失败: "},
        {"report",
         [](SpecialTargets& s, const std::string& out) {
           return s.t.call("export_clean_history_report",
                           Json{{"entryId", "entry-1"}, {"outputPath", out}});
         },
         "写入清理报告失败: "},
        {"scan",
         [](SpecialTargets& s, const std::string& out) {
           return s.t.call("export_scan_result", Json{{"scanId", "scan-1"}, {"outputPath", out}});
         },
         "写入导出文件失败: "},
    };
  }
};

TEST_F(SpecialTargets, ALinkToAnOutsideFileIsReplacedAndTheFileKeepsItsBytesInodeAndMode) {
  std::string outside = home.root() + "/outside";
  fs::create_directories(outside);
  std::string victim = outside + "/victim.json";
  std::ofstream(victim) << "the user's own file\n";
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  // Taken after the chmod, so that the recorded state already includes mode 0600.
  test::VictimLedger ledger(outside);
  for (const auto& e : exports()) {
    SCOPED_TRACE(e.name);
    // Each export gets its own link, because a successful export replaces the link and a shared
    // name would no longer lead to the victim.
    std::string target = home.path("Downloads/" + std::string(e.name) + ".json");
    fs::create_directories(fs::path(target).parent_path());
    fs::create_symlink(victim, target);
    auto answer = e.run(*this, target);
    ASSERT_TRUE(answer) << answer.error();
    // symlink_status looks at the name itself. A check that followed links would also report a
    // regular file if the link were still there.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
    EXPECT_NE(*read_file(target), "the user's own file\n");
    EXPECT_EQ(ledger.compare(home.root()), test::VictimCounts{})
        << to_string(ledger.compare(home.root()));
  }
  // The earlier checks show only that the target changed; this one shows that the exported log's
  // bytes arrived.
  EXPECT_EQ(*read_file(home.path("Downloads/log.json")), "older lines\n");
}

TEST_F(SpecialTargets, AFifoDeviceSocketOrFolderIsRefusedAtOnceAndLeftInPlace) {
  // Each kind knows how to create itself, how to recognise that it is still there, and which
  // reason the write must report. The reason is the same for all exports and only the prefix
  // differs: a folder under the log export gives "导出日志失败: " followed by "Is a directory (os error
  // 21)".
  struct Kind {
    const char* name;
    std::function<bool(const std::string&)> make;
    std::function<bool(const fs::file_status&)> still;
    std::string text;
  } kinds[] = {
      {"fifo", [](const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; },
       [](const fs::file_status& s) { return fs::is_fifo(s); }, kTargetIsFifo},
      {"socket", make_socket_file, [](const fs::file_status& s) { return fs::is_socket(s); },
       kTargetIsSocket},
      {"folder", [](const std::string& p) { return fs::create_directory(p); },
       [](const fs::file_status& s) { return fs::is_directory(s); },
       "Is a directory (os error 21)"},
      // A character device node (the null device's numbers) can be made only as root.
      {"device",
       [](const std::string& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
       [](const fs::file_status& s) { return fs::is_character_file(s); }, kTargetIsDevice},
  };
  for (const auto& kind : kinds) {
    // Every kind is tried with every export under its own name, such as Downloads/fifo-log.json,
    // so one pairing cannot disturb the next.
    for (const auto& e : exports()) {
      SCOPED_TRACE(std::string(kind.name) + " / " + e.name);
      std::string target =
          home.path(std::string("Downloads/") + kind.name + "-" + e.name + ".json");
      fs::create_directories(fs::path(target).parent_path());
      if (!kind.make(target)) {
        // Only the device may fail to be created. For the other kinds this assertion stops the
        // test, so a setup problem cannot pass as a skipped case.
        ASSERT_EQ(std::string(kind.name), "device") << "could not make the target";
        continue;  // not root: no device node to test with
      }
      // lstat describes the node itself without opening it, which matters for a FIFO. The inode is
      // kept to tell the original from a replacement of the same type.
      struct stat before {};
      ASSERT_EQ(::lstat(target.c_str(), &before), 0);
      // Starts as an error with its own text, so a call that never assigned an answer would fail
      // the comparison of messages below.
      Result<Json> answer = fail("not answered");
      // A FIFO opened for writing would wait for a reader for good.
      EXPECT_TRUE(test::ends_within(std::chrono::seconds(5), target,
                                    [&] { answer = e.run(*this, target); }));
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), e.failure_prefix + kind.text);
      struct stat after {};
      ASSERT_EQ(::lstat(target.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_TRUE(kind.still(fs::symlink_status(target)));
      // No temporary file is left beside it.
      std::size_t beside = 0;
      // The targets share one folder, so this scan would also find a temporary file left by an
      // earlier pairing.
      for (const auto& entry : fs::directory_iterator(fs::path(target).parent_path()))
        beside += entry.path().filename().string().find(".tmp-") != std::string::npos;
      EXPECT_EQ(beside, 0u);
    }
  }
}

}  // namespace
}  // namespace pt
