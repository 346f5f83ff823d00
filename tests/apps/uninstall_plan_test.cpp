/*
 * Checks what build_uninstall_plan proposes for an application: the kind, risk, preselection,
 * protection and rule of the candidates, their order and the sums over them. The plan tests lay
 * out bundles and data in a fixture of their own, build a plan without executing it and look up
 * candidates by exact path through find. The last test calls the classification directly, with
 * paths that need not exist. Sizes come from walks of the folders unless a test scripts du or
 * mdls.
 */
#include "apps/uninstall_plan.hpp"

#include <gtest/gtest.h>

#include "apps/uninstall_classify.hpp"
#include "apps/uninstall_fixture.hpp"
#include "lib/prefs.hpp"
#include "support/bundle_fixture.hpp"

namespace pt {
namespace {

using test::make_dirs;
using test::make_link;
using test::write_file;

// Returns a pointer into the plan, valid only while the plan lives and its candidates stay
// unchanged. It is null when no candidate has exactly this path, which some tests use to show that
// nothing was proposed.
const UninstallCandidate* find(const UninstallPlan& plan, const std::string& path) {
  for (const auto& c : plan.candidates)
    if (c.path == path) return &c;
  return nullptr;
}

// A path gets the message of the first check it fails. Calc.app under /System/Applications also
// lies outside the allowed folders, yet the system message is expected, so that check has to come
// before the one for the allowed folders. Likewise the empty path is reported as empty and not as
// relative.
TEST(UninstallPlan, PathChecksRefuseInTheirOrder) {
  test::UninstallFixture f;
  auto system_app = f.app(f.sys + "/System/Applications", "Calc.app", "com.apple.calc");
  // The link sits in the allowed folder but leads to a system application, and has to be refused
  // like its target.
  make_link(f.system_apps() + "/Calc.app", system_app);
  auto downloaded = f.app(f.home.path("Downloads"), "Tool.app", "org.tool");
  auto outer = f.app(f.system_apps(), "Outer.app", "org.outer");
  // Lies below the applications folder, but inside another bundle, so it does not count as an
  // application of that folder.
  auto nested = f.app(outer + "/Contents/Helpers", "Helper.app", "org.outer.helper");
  struct Case {
    std::string path;
    std::string error;
  } cases[] = {
      {"", "路径不能为空"},
      {"Applications/Foo.app", "路径必须是绝对路径"},
      {"/a/../Foo.app", "路径不能包含上级目录跳转"},
      {"/x\tFoo.app", "路径包含控制字符"},
      {f.system_apps() + "/Missing.app", "只能卸载 .app 应用包"},
      {f.system_apps() + "/Folder", "只能卸载 .app 应用包"},
      {system_app, "系统内置应用不能通过这里卸载"},
      {f.system_apps() + "/Calc.app", "系统内置应用不能通过这里卸载"},
      {downloaded, "只允许卸载 /Applications 或 ~/Applications 下的应用"},
      {nested, "只允许卸载 /Applications 或 ~/Applications 下的应用"},
  };
  // Unlike Missing.app this folder exists, so its row shows that a folder without the suffix is
  // refused too.
  make_dirs(f.system_apps() + "/Folder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto plan = build_uninstall_plan(f.env, c.path, default_prefs());
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), c.error);
  }
  // The bundle around the refused helper can itself be planned.
  EXPECT_TRUE(build_uninstall_plan(f.env, outer, default_prefs()));
}

// Gives one application data from several sources: its own data locations, paths named by the
// Docker rule, helpers below the system root and Homebrew's cask folders. The table then fixes how
// each is classified and whether it may be removed.
TEST(UninstallPlan, SourcesKindsSelectionAndTotals) {
  test::UninstallFixture f;
  auto app = f.app(f.system_apps(), "Docker.app", "com.docker.docker");
  f.home.write("Library/Containers/com.docker.docker/data", std::string(5000, 'd'));
  f.home.write("Library/Group Containers/group.com.docker/x", "12");
  f.home.write("Library/Application Support/Docker Desktop/y", "1");
  // The cache and the log hold the same 3000 bytes, so between these two the path decides the
  // order: Library/Caches before Library/Logs.
  f.home.write("Library/Caches/com.docker.docker/c", std::string(3000, 'c'));
  f.home.write("Library/Logs/com.docker.docker/l", std::string(3000, 'l'));
  // Proposed, but protected as out of range: a path in the home is not removable for that reason
  // alone.
  f.home.mkdir(".docker/buildx");
  write_file(f.sys + "/Library/LaunchDaemons/com.docker.vmnetd.plist");
  make_dirs(f.sys + "/Library/PrivilegedHelperTools/com.docker.vmnetd");
  write_file(f.sys + "/private/var/db/receipts/com.docker.docker.bom");
  // The two cask folders are of one kind but protected for different reasons: the one below /opt
  // is out of range, the one below /usr/local is a system path.
  make_dirs(f.sys + "/opt/homebrew/Caskroom/docker");
  make_dirs(f.sys + "/usr/local/Caskroom/docker");

  auto plan = build_uninstall_plan(f.env, app, default_prefs());
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(plan->display_name, "Docker");
  EXPECT_EQ(plan->bundle_id, "com.docker.docker");
  EXPECT_EQ(plan->version, "1.0");

  // One row for each candidate. The size check after the loop makes the table complete, so an
  // additional candidate fails the test as well.
  struct Expect {
    std::string path;
    const char* kind;
    Safety risk;
    bool selected;
    // Empty means unprotected; the loop derives the expected is_protected flag from it.
    std::optional<std::string> protection;
    std::optional<std::string> rule;
  } expected[] = {
      {app, "bundle", Safety::careful, true, std::nullopt, std::nullopt},
      // A data location beats the rule naming the same path.
      {f.home.path("Library/Containers/com.docker.docker"), "support-data", Safety::careful, true,
       std::nullopt, std::nullopt},
      {f.home.path("Library/Caches/com.docker.docker"), "cache", Safety::safe, true, std::nullopt,
       std::nullopt},
      {f.home.path("Library/Logs/com.docker.docker"), "log", Safety::safe, true, std::nullopt,
       std::nullopt},
      {f.home.path("Library/Group Containers/group.com.docker"), "shared-data", Safety::risky,
       false, std::nullopt, "docker:docker-desktop-data"},
      {f.home.path("Library/Application Support/Docker Desktop"), "support-data", Safety::careful,
       false, std::nullopt, "docker:docker-desktop-data"},
      {f.home.path(".docker/buildx"), "support-data", Safety::careful, false,
       kUninstallOutOfRangeReason, std::nullopt},
      {f.sys + "/Library/LaunchDaemons/com.docker.vmnetd.plist", "system-helper", Safety::risky,
       false, kUninstallSystemReason, "docker:docker-desktop-data"},
      {f.sys + "/Library/PrivilegedHelperTools/com.docker.vmnetd", "system-helper", Safety::risky,
       false, kUninstallSystemReason, "docker:docker-desktop-data"},
      {f.sys + "/private/var/db/receipts/com.docker.docker.bom", "system-helper", Safety::risky,
       false, kUninstallSystemReason, std::nullopt},
      {f.sys + "/opt/homebrew/Caskroom/docker", "cask", Safety::risky, false,
       kUninstallOutOfRangeReason, std::nullopt},
      {f.sys + "/usr/local/Caskroom/docker", "cask", Safety::risky, false, kUninstallSystemReason,
       std::nullopt},
  };
  for (const auto& e : expected) {
    SCOPED_TRACE(e.path);
    const auto* c = find(*plan, e.path);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->kind, e.kind);
    EXPECT_EQ(c->risk, e.risk);
    EXPECT_EQ(c->default_selected, e.selected);
    EXPECT_EQ(c->protected_reason, e.protection);
    EXPECT_EQ(c->is_protected, e.protection.has_value());
    // Checked in one direction only: an unprotected candidate may need confirmation too, and the
    // table does not say which do.
    if (c->is_protected) {
      EXPECT_TRUE(c->requires_confirmation);
    }
    EXPECT_EQ(c->rule_id, e.rule);
    EXPECT_EQ(c->id, uninstall_item_id(c->path));
  }
  // The receipt was found by the walk of the system sources first.
  EXPECT_EQ(plan->candidates.size(), std::size(expected));

  // Selected first, then unprotected, then larger, then by path.
  for (std::size_t i = 1; i < plan->candidates.size(); ++i) {
    const auto& a = plan->candidates[i - 1];
    const auto& b = plan->candidates[i];
    // Turns the sort order into an ascending tuple. false sorts before true, so !default_selected
    // puts selected items first, and ~ reverses the sizes: ~5000 is smaller than ~3000, so the
    // larger item leads.
    auto key = [](const UninstallCandidate& c) {
      return std::make_tuple(!c.default_selected, c.is_protected, ~c.size_bytes, c.path);
    };
    EXPECT_LE(key(a), key(b)) << a.path << " before " << b.path;
  }
  std::uint64_t data = 0, selected = 0, bundle = 0;
  // Adds the sums up again from the candidates. Data covers all but the bundle, protected and
  // unselected items included, while the selected total includes the bundle when it is
  // preselected.
  for (const auto& c : plan->candidates) {
    if (c.kind == "bundle")
      bundle = c.size_bytes;
    else
      data += c.size_bytes;
    if (c.default_selected) selected += c.size_bytes;
  }
  EXPECT_EQ(plan->bundle_size_bytes, bundle);
  EXPECT_GT(bundle, 0u);
  EXPECT_EQ(plan->data_bytes, data);
  EXPECT_EQ(plan->total_selected_bytes, selected);

  // The keys are compared as a sequence and not as a set, so the order in which the fields are
  // written is checked too.
  auto json = uninstall_plan_to_json(*plan);
  std::vector<std::string> keys;
  for (const auto& [k, v] : json.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"appPath", "displayName", "bundleId", "version",
                                            "bundleSizeBytes", "dataBytes", "totalSelectedBytes",
                                            "candidates"}));
  keys.clear();
  // The first candidate is a selected one, and the selected rows above have neither protection nor
  // rule. So protectedReason, ruleId and ruleVersion have to be written even when they have no
  // value.
  for (const auto& [k, v] : json["candidates"][0].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "path", "label", "kind", "sizeBytes", "risk",
                                            "confidence", "evidence", "reason", "defaultSelected",
                                            "requiresConfirmation", "shared", "protected",
                                            "protectedReason", "ruleId", "ruleVersion"}));
}

// Excluding the application drops its data from the plan, the existing cache included, but not the
// bundle, which stays selected and unprotected.
TEST(UninstallPlan, AnExcludedApplicationPlansItsBundleAlone) {
  test::UninstallFixture f;
  auto app = f.app(f.user_apps(), "Foo.app", "com.foo.app");
  f.home.mkdir("Library/Caches/com.foo.app");
  Prefs prefs = default_prefs();
  // Differs in case from the bundle's name and still takes effect.
  prefs.excludedApps = {"foo.app"};
  auto plan = build_uninstall_plan(f.env, app, prefs);
  ASSERT_TRUE(plan) << plan.error();
  ASSERT_EQ(plan->candidates.size(), 1u);
  EXPECT_EQ(plan->candidates[0].kind, "bundle");
  EXPECT_TRUE(plan->candidates[0].default_selected);
  EXPECT_FALSE(plan->candidates[0].is_protected);
}

// With no identifier the name has to do: "My Tool" becomes the cask name my-tool. The folder
// "tool" matches just one word of it and must not be proposed.
TEST(UninstallPlan, WithoutInfoPlistOnlyTheNameCounts) {
  test::UninstallFixture f;
  auto app = test::make_bundle(f.system_apps(), "My Tool.app", std::nullopt);
  make_dirs(f.sys + "/opt/homebrew/Caskroom/my-tool");
  make_dirs(f.sys + "/opt/homebrew/Caskroom/tool");
  auto plan = build_uninstall_plan(f.env, app, default_prefs());
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(plan->bundle_id, "");
  EXPECT_TRUE(find(*plan, f.sys + "/opt/homebrew/Caskroom/my-tool"));
  EXPECT_FALSE(find(*plan, f.sys + "/opt/homebrew/Caskroom/tool"));
}

// The identifier com.foo.app is also the beginning of com.foo.application. Data of the longer one
// may be listed but must not be selected, while com.foo.app.0F1E2D3C.plist is the application's
// own, since a dot follows the full identifier.
TEST(UninstallPlan, OtherDataStaysUnselected) {
  test::UninstallFixture f;
  // com.foo.app beside com.foo.application.
  auto foo = f.app(f.system_apps(), "Foo.app", "com.foo.app");
  f.home.mkdir("Library/Containers/com.foo.app");
  f.home.mkdir("Library/Containers/com.foo.application");
  f.home.write("Library/Preferences/ByHost/com.foo.app.0F1E2D3C.plist");
  f.home.write("Library/Preferences/ByHost/com.foo.application.0F1E2D3C.plist");
  // A whitelisted folder inside a candidate protects the candidate.
  f.home.mkdir("Library/Application Support/Foo/Projects");
  Prefs prefs = default_prefs();
  prefs.cleanWhitelistPaths = {"~/Library/Application Support/Foo/Projects"};
  auto plan = build_uninstall_plan(f.env, foo, prefs);
  ASSERT_TRUE(plan) << plan.error();
  const auto* own = find(*plan, f.home.path("Library/Containers/com.foo.app"));
  ASSERT_TRUE(own);
  EXPECT_TRUE(own->default_selected);
  for (const char* other : {"Library/Containers/com.foo.application",
                            "Library/Preferences/ByHost/com.foo.application.0F1E2D3C.plist"}) {
    const auto* c = find(*plan, f.home.path(other));
    // The candidate has to be in the plan, only not ticked; a missing one would fail here.
    ASSERT_TRUE(c) << other;
    EXPECT_FALSE(c->default_selected) << other;
  }
  EXPECT_TRUE(find(*plan, f.home.path("Library/Preferences/ByHost/com.foo.app.0F1E2D3C.plist"))
                  ->default_selected);
  const auto* support = find(*plan, f.home.path("Library/Application Support/Foo"));
  ASSERT_TRUE(support);
  // The whitelisted folder is below the candidate and not equal to it, but moving Foo would carry
  // Projects away.
  EXPECT_EQ(support->protected_reason, kUninstallExcludedReason);
  EXPECT_FALSE(support->default_selected);
}

// The folder named Google matches the application being planned, but it contains Chrome, which
// belongs to the second one installed. It is therefore shared and not preselected.
TEST(UninstallPlan, AVendorFolderAnotherApplicationUsesIsShared) {
  test::UninstallFixture f;
  auto google = f.app(f.system_apps(), "Google.app", "org.sample.google");
  // Only has to be installed, so that another application claims the vendor folder; its path is
  // not needed.
  f.app(f.system_apps(), "Chrome.app", "com.google.Chrome");
  f.home.mkdir("Library/Application Support/Google/Chrome");
  f.home.mkdir("Library/Caches/Google");
  auto plan = build_uninstall_plan(f.env, google, default_prefs());
  ASSERT_TRUE(plan) << plan.error();
  const auto* vendor = find(*plan, f.home.path("Library/Application Support/Google"));
  ASSERT_TRUE(vendor);
  EXPECT_TRUE(vendor->shared);
  EXPECT_FALSE(vendor->default_selected);
  // Its own cache, which no other application claims, stays selected.
  const auto* cache = find(*plan, f.home.path("Library/Caches/Google"));
  ASSERT_TRUE(cache);
  EXPECT_TRUE(cache->default_selected);
}

// The applications are named after folders in which other programs keep their data. A match by
// name, such as config.app with .config, must not offer the folder itself.
TEST(UninstallPlan, ContainerFoldersAreNeverProposed) {
  test::UninstallFixture f;
  f.home.mkdir(".config/other");
  f.home.mkdir(".local/share/Trash/files");
  f.home.mkdir("Library/Caches");
  for (const char* name : {"config.app", "Trash.app", "local.app", "Caches.app"}) {
    // Without an Info.plist the name is all there is to match by.
    auto app = test::make_bundle(f.system_apps(), name, std::nullopt);
    auto plan = build_uninstall_plan(f.env, app, default_prefs());
    ASSERT_TRUE(plan) << plan.error();
    for (const auto& c : plan->candidates) {
      SCOPED_TRACE(c.path);
      EXPECT_NE(c.path, f.home.path(".config"));
      EXPECT_NE(c.path, f.home.path(".local"));
      EXPECT_NE(c.path, f.home.path(".local/share/Trash"));
      EXPECT_NE(c.path, f.home.path("Library/Caches"));
      // Other data may still be listed for such a name, but none of it may be ticked.
      if (c.kind != "bundle") {
        EXPECT_FALSE(c.default_selected);
      }
    }
  }
}

// Combines a link, a scripted du and a scripted mdls to fix where sizes come from, how they are
// rounded and what happens when they no longer fit.
TEST(UninstallPlan, SymbolicLinksAndSizes) {
  test::UninstallFixture f;
  auto app = f.app(f.user_apps(), "Foo.app", "com.foo.app");
  f.home.mkdir("elsewhere");
  // The link has the name of the application's cache but leads elsewhere: it is listed, yet
  // protected.
  make_link(f.home.path("Library/Caches/com.foo.app"), f.home.path("elsewhere"));
  f.home.write("Library/Preferences/com.foo.app.plist", "x");
  f.home.write("Library/Logs/com.foo.app/empty");
  // du -k counts in units of 1024 bytes. 18014398509481984 is 2^54, and times 1024 that makes
  // 2^64, one more than 64 bits can hold, so the size has to stop at UINT64_MAX and not wrap to 0.
  f.du->on(kDuProgram, {"-skP", "--", f.home.path("Library/Logs/com.foo.app")},
           test::exits(0, "18014398509481984\t/x\n"));
  f.macos->on("mdls", {"-name", "kMDItemLogicalSize", "-raw", app}, test::exits(0, "123456789\n"));
  auto plan = build_uninstall_plan(f.env, app, default_prefs());
  ASSERT_TRUE(plan) << plan.error();
  auto link = find(*plan, f.home.path("Library/Caches/com.foo.app"));
  ASSERT_TRUE(link);
  EXPECT_EQ(link->protected_reason, kUninstallLinkReason);
  // mdls reports 123456789 bytes, which is rounded down to whole kilobytes: 120563 * 1024 =
  // 123456512.
  EXPECT_EQ(find(*plan, app)->size_bytes, 123456512u);
  EXPECT_FALSE(find(*plan, app)->is_protected);
  // du has no answer scripted for this file. Its single byte is rounded up to 1024, unlike the
  // figure from mdls.
  EXPECT_EQ(find(*plan, f.home.path("Library/Preferences/com.foo.app.plist"))->size_bytes, 1024u);
  EXPECT_EQ(find(*plan, f.home.path("Library/Logs/com.foo.app"))->size_bytes, UINT64_MAX);
  // Sums stop at the largest value.
  EXPECT_EQ(plan->data_bytes, UINT64_MAX);
  // The log folder is preselected, so its size takes this sum to the limit as well.
  EXPECT_EQ(plan->total_selected_bytes, UINT64_MAX);
}

TEST(UninstallCandidates, IdsAndClassification) {
  // The ids are fixed values: the 64-bit FNV-1a hash of the path in hexadecimal, where empty text
  // gives the hash's starting value. A plan and a later execution work them out separately, so the
  // same path must give the same id each time.
  EXPECT_EQ(uninstall_item_id(""), "uninstall-cbf29ce484222325");
  EXPECT_EQ(uninstall_item_id("foobar"), "uninstall-85944171f73967e8");
  AppBundleInfo app{"/Applications/Foo.app", "Foo", "com.foo.app", "", {}};
  // The path lies in a cache folder inside a group container. The cache part decides the kind, the
  // group container makes it shared, and it is then not preselected although the identifier
  // matches.
  auto cache = classify_uninstall_path("/h/Library/Group Containers/g.com.foo.app/Library/Caches/x",
                                       "/h/Library/Group Containers/g.com.foo.app/Library/Caches/x",
                                       "data", app);
  EXPECT_EQ(cache.kind, "cache");
  EXPECT_TRUE(cache.shared);
  EXPECT_FALSE(cache.default_selected);
  // "Other" matches neither the name nor the identifier, so all that speaks for it is the rule
  // that produced the path: low confidence and no preselection.
  auto generic = classify_uninstall_path("/h/Library/Application Support/Other",
                                         "/h/Library/Application Support/Other", "data", app);
  EXPECT_FALSE(generic.default_selected);
  EXPECT_EQ(generic.confidence, Confidence::low);
  EXPECT_EQ(generic.evidence, std::vector<std::string>{"路径来自应用关联数据候选规则"});
  // Differs from the application above only in its empty identifier; the same path is then
  // preselected.
  AppBundleInfo nameless{"/Applications/Foo.app", "Foo", "", "", {}};
  EXPECT_TRUE(classify_uninstall_path("/h/Library/Application Support/Other",
                                      "/h/Library/Application Support/Other", "data", nameless)
                  .default_selected);
  // The source "system" makes it a system helper. The path contains the name Foo but not the
  // identifier, so the name is the only evidence.
  auto system = classify_uninstall_path("/Library/Foo", "/Library/Foo", "system", app);
  EXPECT_EQ(system.kind, "system-helper");
  EXPECT_EQ(system.evidence, std::vector<std::string>{"匹配应用名称: Foo"});
}

}  // namespace
}  // namespace pt
