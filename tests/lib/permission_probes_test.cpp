/*
 * Checks how attempts to open certain folders become a permission state. An opener returns an
 * error number per path, which gives a probe its status; the statuses then decide the disk access
 * verdict, the hints about blocked folders and the capabilities. Several tests pass an opener that
 * refuses chosen folders, and one gets a real refusal by running as an unprivileged user. Tests
 * pick probes by position, so their order matters: Mail is first, Containers fourth and the system
 * cache last.
 */
#include "lib/permission_probes.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <regex>

#include "commands/command_handlers.hpp"
#include "support/command_context.hpp"
#include "support/temp_home.hpp"
#include "support/unprivileged.hpp"

namespace pt {
namespace {

class PermissionProbesTest : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so folders made in one are not seen by
  // the next.
  test::TempHome home;
  void make_library(std::initializer_list<const char*> folders) {
    for (const char* f : folders) home.mkdir(std::string("Library/") + f);
  }
  // A real opener, except that the named home folders answer EACCES.
  DirOpener denying(std::initializer_list<const char*> folders) {
    // The full paths are built now and copied into the opener, which can then outlive this call
    // and its list. Only an exact path is refused; with an empty list the opener behaves like the
    // real one.
    std::vector<std::string> denied;
    for (const char* f : folders) denied.push_back(home.path(std::string("Library/") + f));
    return [denied](const std::string& path) {
      for (const auto& d : denied)
        if (d == path) return EACCES;
      return open_dir_for_listing(path);
    };
  }
};

TEST_F(PermissionProbesTest, AllHomeFoldersReadableIsGranted) {
  make_library({"Mail", "Messages", "Safari", "Containers"});
  auto ctx = test::make_command_context();
  Json state = *test::call_command(ctx, cmd_check_permissions, "check_permissions");

  EXPECT_EQ(state["fullDiskAccess"], "granted");
  EXPECT_EQ(state["blockedHints"], Json::array());
  EXPECT_EQ(to_compact(state["capabilities"]),
            R"({"fullScan":"ready","deepClean":"ready","appManagement":"ready"})");
  // The time must be in UTC, written as +00:00, with either no fraction or one of 3, 6 or 9
  // digits.
  EXPECT_TRUE(std::regex_match(
      state["lastCheckedAt"].get<std::string>(),
      std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.(\d{3}|\d{6}|\d{9}))?\+00:00)")));
  // The expected order is not alphabetical, so this also checks that the object keeps its keys in
  // the order they were put in.
  std::vector<std::string> keys;
  for (auto it = state.begin(); it != state.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"fullDiskAccess", "lastCheckedAt", "blockedHints",
                                            "probes", "capabilities"}));
  ASSERT_EQ(state["probes"].size(), 5u);
  EXPECT_EQ(
      to_compact(state["probes"][0]),
      R"({"id":"mail","label":"Mail 数据","detail":"邮件附件和邮件容器可能无法完整扫描。","path":"~/Library/Mail","required":true,"status":"readable","error":null})");
  EXPECT_EQ(state["probes"][3]["path"], "~/Library/Containers");
  const Json& cache = state["probes"][4];
  EXPECT_EQ(cache["id"], "system-cache");
  EXPECT_EQ(cache["path"], "/private/var/folders");
  EXPECT_EQ(cache["required"], false);
  // The cache folder does not exist on the Linux test machine. Since that probe is not required,
  // the verdict above is still granted.
  EXPECT_EQ(cache["status"], "not-found");
  EXPECT_EQ(cache["error"], "No such file or directory (os error 2)");
}

TEST_F(PermissionProbesTest, VerdictsCapabilitiesAndHintsPerFixture) {
  // One refused folder is enough for `missing`. Without a refusal, a required folder that is
  // absent or cannot be listed gives `unknown`, and `granted` needs all four. App management
  // follows the Containers probe alone: readable is ready, refused is limited, an I/O error is
  // unknown.
  struct Case {
    const char* name;
    std::vector<const char*> folders;  // created under Library
    std::vector<const char*> denied;
    bool containers_is_file;
    const char* verdict;
    const char* app_management;
    std::vector<std::string> hint_ids;
    // Names the probes that failed and is empty once access is granted. With Messages alone
    // refused, the text names no probe and says only that the key probes did not all pass.
    const char* scan_hint;
  } cases[] = {
      {"safari never created",
       {"Mail", "Messages", "Containers"},
       {},
       false,
       "unknown",
       "ready",
       {},
       "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App 后重新检测，再开始全盘扫描。"
       "未通过探针：Safari 数据。"},
      {"containers is a file",
       {"Mail", "Messages", "Safari"},
       {},
       true,
       "unknown",
       "unknown",
       {},
       "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App 后重新检测，再开始全盘扫描。"
       "未通过探针：应用容器。"},
      {"only messages denied",
       {"Mail", "Messages", "Safari", "Containers"},
       {"Messages"},
       false,
       "missing",
       "ready",
       {"messages"},
       "需要先开启完整磁盘访问，授权后重启 App "
       "并重新检测，再开始全盘扫描。关键权限探针未全部通过。"},
      {"mail and safari denied",
       {"Mail", "Messages", "Safari", "Containers"},
       {"Mail", "Safari"},
       false,
       "missing",
       "ready",
       {"mail", "safari"},
       "需要先开启完整磁盘访问，授权后重启 App 并重新检测，再开始全盘扫描。未通过探针：Mail "
       "数据、Safari 数据。"},
      {"containers denied",
       {"Mail", "Messages", "Safari", "Containers"},
       {"Containers"},
       false,
       "missing",
       "limited",
       {"app-containers"},
       "需要先开启完整磁盘访问，授权后重启 App 并重新检测，再开始全盘扫描。未通过探针：应用容器。"},
      {"all readable",
       {"Mail", "Messages", "Safari", "Containers"},
       {},
       false,
       "granted",
       "ready",
       {},
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A home per case, so that folders made for one case cannot make a probe succeed in the next.
    test::TempHome fresh;
    for (const char* f : c.folders) fresh.mkdir(std::string("Library/") + f);
    if (c.containers_is_file) fresh.write("Library/Containers", "x");
    std::vector<std::string> denied;
    for (const char* f : c.denied) denied.push_back(fresh.path(std::string("Library/") + f));
    // Does the same as denying(), but for paths below this case's own home instead of the
    // fixture's.
    auto state = check_permission_probes(SystemRoots(), [&](const std::string& path) {
      for (const auto& d : denied)
        if (d == path) return EACCES;
      return open_dir_for_listing(path);
    });
    EXPECT_EQ(full_disk_access_text(state.full_disk_access), c.verdict);
    EXPECT_EQ(capability_status_text(state.capabilities.app_management), c.app_management);
    std::vector<std::string> ids;
    for (const auto& h : state.blocked_hints) ids.push_back(h.id);
    // Only refused folders give hints, in probe order; an absent folder or a file in its place
    // gives none.
    EXPECT_EQ(ids, c.hint_ids);
    EXPECT_EQ(full_disk_access_hint(state, "开始全盘扫描"), c.scan_hint);
    // Opening a plain file as a folder fails with ENOTDIR, error 20. That is not a refusal, so the
    // verdict is unknown and not missing.
    if (c.containers_is_file) {
      EXPECT_EQ(probe_status_text(state.probes[3].status), "io-error");
      EXPECT_EQ(state.probes[3].error, "Not a directory (os error 20)");
    }
    for (const auto& p : state.probes) {
      if (p.status == ProbeStatus::denied) {
        EXPECT_EQ(p.error, "Permission denied (os error 13)");
      }
    }
  }
}

TEST_F(PermissionProbesTest, RealRefusalAsAnUnprivilegedUserIsMissing) {
  make_library({"Mail", "Messages", "Safari", "Containers"});
  // The unprivileged user has to get through the parent folders, or the other probes would be
  // refused too and the result would not be about Messages alone.
  test::open_up_to_root(home.home() + "/Library/Mail");
  ASSERT_EQ(::chmod(home.path("Library/Messages").c_str(), 0), 0);
  // Root is not held back by mode 0, so the probes run as another user. The findings come back as
  // one string: verdict, ids of the blocked folders, app management.
  auto seen = test::run_unprivileged([] {
    auto state = check_permission_probes(SystemRoots());
    std::string out(full_disk_access_text(state.full_disk_access));
    for (const auto& h : state.blocked_hints) out += " " + h.id;
    out += " " + std::string(capability_status_text(state.capabilities.app_management));
    return out;
  });
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, "missing messages ready");
}

TEST_F(PermissionProbesTest, WithoutAHomeOnlyTheSystemCacheIsProbed) {
  // A home folder is always known in practice (HOME or the user database), so the rule
  // is checked on the verdict itself.
  std::vector<PermissionProbe> only_cache = {
      {"system-cache", "系统缓存", "", "/private/var/folders", false, ProbeStatus::readable, {}}};
  // A readable cache alone never grants access, because no required folder was seen.
  EXPECT_EQ(full_disk_access_verdict(only_cache), FullDiskAccessState::unknown);
  only_cache[0].status = ProbeStatus::denied;
  // A refusal counts even on a probe that is not required. App management stays unknown below, as
  // there is no Containers probe to judge it by.
  EXPECT_EQ(full_disk_access_verdict(only_cache), FullDiskAccessState::missing);
  EXPECT_EQ(permission_capabilities(FullDiskAccessState::missing, only_cache).app_management,
            CapabilityStatus::unknown);
}

TEST_F(PermissionProbesTest, SystemCacheFollowsTheSystemRootAndIsNotRequired) {
  make_library({"Mail", "Messages", "Safari", "Containers"});
  home.mkdir("sysroot/private/var/folders");
  // The system root only changes where the folder is opened; the reported path stays the plain
  // one. Nothing is denied here, so the folder made above is really listed.
  auto state = check_permission_probes(SystemRoots(home.path("sysroot")), denying({}));
  EXPECT_EQ(probe_status_text(state.probes[4].status), "readable");
  EXPECT_EQ(state.probes[4].path, "/private/var/folders");

  auto io = check_permission_probes(SystemRoots(), [](const std::string& path) {
    return path == "/private/var/folders" ? EIO : open_dir_for_listing(path);
  });
  // With the four home folders readable, an I/O error on the optional cache shows up in its probe
  // but does not lower the verdict.
  EXPECT_EQ(io.full_disk_access, FullDiskAccessState::granted);
  EXPECT_EQ(io.probes[4].error, "Input/output error (os error 5)");
}

TEST_F(PermissionProbesTest, HintsAsRunTimeObjectsHaveSortedKeys) {
  make_library({"Mail", "Messages", "Safari", "Containers"});
  auto state = check_permission_probes(SystemRoots(), denying({"Messages"}));
  // The same hint is written in two ways: on its own its keys are in alphabetical order, from
  // detail to path, while inside the permission state they run id, label, detail, path.
  EXPECT_EQ(
      to_compact(permission_hints_to_json(state.blocked_hints)),
      R"([{"detail":"信息附件和消息数据库可能无法完整扫描。","id":"messages","label":"Messages 数据","path":"~/Library/Messages"}])");
  EXPECT_EQ(
      to_compact(permission_state_to_json(state)["blockedHints"]),
      R"([{"id":"messages","label":"Messages 数据","detail":"信息附件和消息数据库可能无法完整扫描。","path":"~/Library/Messages"}])");
}

}  // namespace
}  // namespace pt
