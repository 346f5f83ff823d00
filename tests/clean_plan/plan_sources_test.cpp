/*
 * Runs each candidate source on its own against a small fake home and checks which items it puts
 * into a PlanDraft, with their labels, kinds, rules and safety marks. A source reads the
 * preferences and a PlanEnvironment, which supplies the system roots, plist reader, Trash folder
 * and optional process runner. Cache and leftover discovery also need the installed applications,
 * so bundles have to be created before collect_installed_apps is called. The last tests run
 * build_deep_clean_plan over all sources together, where sizes can come from a scripted du and
 * overlaps between sources are settled.
 */
#include "clean_plan/plan_sources.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "apps/installed_apps.hpp"
#include "clean_plan/build_deep_clean_plan.hpp"
#include "clean_plan/plan_name_keys.hpp"
#include "lib/prefs.hpp"
#include "platform/libplist_reader.hpp"
#include "support/bundle_fixture.hpp"
#include "support/scripted_process_runner.hpp"
#include "support/temp_home.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Gives each test its own home and environment. The runner stays unset, so folder sizes come from
// walking the files unless a test installs a scripted du.
struct SourceFixture {
  test::TempHome home;
  PlanEnvironment env;
  Prefs prefs = default_prefs();

  SourceFixture() {
    // Places the system roots inside the temporary folder, so receipts and applications of the
    // machine running the tests do not get into the results.
    env.roots = SystemRoots(home.root() + "/sys");
    env.plist = make_plist_reader();
    env.trash_folder = home.path(".local/share/Trash/files");
  }

  // Returns copies in draft order, so the list stays usable after the draft changes.
  std::vector<DeepCleanItem> items(const PlanDraft& draft) const {
    std::vector<DeepCleanItem> out;
    for (const auto& g : draft.groups)
      for (const auto& i : g.items) out.push_back(i);
    return out;
  }
  // The pointer leads into the list passed in. Keep that list in a variable if the item is read
  // later; a temporary is fine just for a null check.
  const DeepCleanItem* find(const std::vector<DeepCleanItem>& items,
                            const std::string& relative) const {
    for (const auto& i : items)
      if (i.path == home.path(relative)) return &i;
    return nullptr;
  }
  std::vector<std::string> labels(const std::vector<DeepCleanItem>& items) const {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.label);
    return out;
  }
};

TEST(VersionSortKey, NumbersPerPiece) {
  using V = std::vector<std::uint64_t>;
  EXPECT_EQ(version_sort_key("/v/1.0.10"), (V{1, 0, 10}));
  // A leading plus is accepted, while a piece that is no number counts as 0. The empty piece after
  // the last dot counts as well, hence three entries from "+2.x.".
  EXPECT_EQ(version_sort_key("/v/+2.x."), (V{2, 0, 0}));
  EXPECT_EQ(version_sort_key("/v/abc"), (V{0}));
  // Twenty nines do not fit into 64 bits, and the piece becomes 0 instead of wrapping round or
  // stopping at the maximum.
  EXPECT_EQ(version_sort_key("/v/99999999999999999999"), (V{0}));
  // Compared as text, 1.0.10 would come before 1.0.9, and the wrong version would be taken for the
  // older one.
  EXPECT_LT(version_sort_key("/v/1.0.9"), version_sort_key("/v/1.0.10"));
  // When one key is the beginning of the other, the shorter sorts first, so 1.0 counts as older
  // than 1.0.0.
  EXPECT_LT(version_sort_key("/v/1.0"), version_sort_key("/v/1.0.0"));
}

TEST(PlanSources, OldClaudeCodeVersions) {
  SourceFixture f;
  for (const char* v : {"1.0.9", "1.0.10", "2.0.0"})
    f.home.write(std::string(".local/share/claude/versions/") + v, "bin");
  PlanDraft draft;
  add_claude_version_candidates(draft, f.prefs, f.env);
  auto items = f.items(draft);
  // The two newest versions, 2.0.0 and 1.0.10, are kept, which leaves 1.0.9 as the one item
  // offered.
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "Claude Code old version · 1.0.9");
  EXPECT_EQ(items[0].group_id, "developer-tools");
  EXPECT_EQ(items[0].rule_id, "zorv-preset:claude_old_versions");
  EXPECT_TRUE(items[0].default_selected);

  // With 1.0.9 and 1.0.10 left, both are among the two newest and nothing is offered.
  fs::remove(f.home.path(".local/share/claude/versions/2.0.0"));
  PlanDraft two;
  add_claude_version_candidates(two, f.prefs, f.env);
  EXPECT_TRUE(f.items(two).empty());

  // Brings the count back to three, so the empty result below can come just from the exclusion,
  // which names the preset without its "zorv-preset:" prefix.
  f.home.write(".local/share/claude/versions/3.0.0", "bin");
  f.prefs.excludedApps = {"claude_old_versions"};
  PlanDraft excluded;
  add_claude_version_candidates(excluded, f.prefs, f.env);
  EXPECT_TRUE(f.items(excluded).empty());
}

TEST(PlanSources, InstallerFilesTwoLevelsDownThroughRealFoldersOnly) {
  SourceFixture f;
  // The upper-case extension checks that case is ignored when the file type is recognised.
  f.home.write("Downloads/Setup.PKG", "pkg");
  // The depth limit lies between this file and the next: Downloads/a/b/c.dmg is two folders down
  // and taken, Downloads/a/b/c/d.dmg is three down and left out.
  f.home.write("Downloads/a/b/c.dmg", "dmg");
  f.home.write("Downloads/a/b/c/d.dmg", "dmg");
  // Has an installer extension but is a folder, so it is not offered as an installer file.
  f.home.write("Downloads/B.pkg/Contents/x", "bundle");
  f.home.write("Desktop/tool.xip", "xip");
  f.home.write("Documents/fw.ipsw", "ipsw");
  f.home.write("Documents/notes.txt", "txt");
  // A link to a folder elsewhere is not entered; a link to a file is taken.
  f.home.write("../outside/far.dmg", "dmg");
  // The home lies directly under home.root(), so "../outside" and this target are the same folder,
  // outside the home.
  fs::create_symlink(f.home.root() + "/outside", f.home.path("Downloads/link-out"));
  fs::create_symlink(f.home.root() + "/outside/far.dmg", f.home.path("Downloads/Linked.dmg"));
  PlanDraft draft;
  add_installer_candidates(draft, f.prefs, f.env);
  auto items = f.items(draft);
  std::vector<std::string> found;
  // Joining path and kind lets one comparison check both which files were found and how each
  // extension was classified.
  for (const auto& i : items) found.push_back(i.display_path + " " + i.kind);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "~/Desktop/tool.xip installer-xip",
                       "~/Documents/fw.ipsw installer-firmware",
                       "~/Downloads/Linked.dmg installer-disk-image",
                       "~/Downloads/Setup.PKG installer-package",
                       "~/Downloads/a/b/c.dmg installer-disk-image",
                   }));
  const auto* pkg = f.find(items, "Downloads/Setup.PKG");
  ASSERT_NE(pkg, nullptr);
  EXPECT_EQ(pkg->label, "Setup.PKG");
  EXPECT_EQ(pkg->size_bytes, 3u);
  EXPECT_EQ(pkg->risk, Safety::careful);
  EXPECT_EQ(pkg->confidence, Confidence::medium);
  // Installer files are offered for the user to decide: unselected and with confirmation required.
  EXPECT_FALSE(pkg->default_selected);
  EXPECT_TRUE(pkg->requires_confirmation);
  EXPECT_EQ(pkg->rule_id, "installer-artifact:downloaded-package");
  EXPECT_EQ(pkg->evidence, std::vector<std::string>{"用户目录中的安装器文件"});
}

TEST(PlanSources, SystemReceiptsAreShownButProtected) {
  SourceFixture f;
  std::string receipts = f.home.root() + "/sys/private/var/db/receipts";
  // Two receipts carry the same package id, one as XML and one as binary plist. They give a single
  // item, so both formats have to be read and duplicates are recognised by id, not by file name.
  test::write_file(
      receipts + "/com.x.y.plist",
      test::xml_plist("<dict><key>PackageIdentifier</key><string>com.x.y</string></dict>"));
  test::write_file(receipts + "/copy.plist",
                   test::binary_plist(test::xml_plist(
                       "<dict><key>PackageIdentifier</key><string>com.x.y</string></dict>")));
  // Cannot be parsed, so the package id is taken from the file name without its extension:
  // org.plain.tool.
  test::write_file(receipts + "/org.plain.tool.plist", "not a plist");
  test::write_file(receipts + "/ignored.bom", "bom");
  f.home.mkdir("Library/Receipts");
  f.home.write("Library/Receipts/r.plist", "x");
  f.home.write("Library/InstallerSandboxes/s", "x");
  PlanDraft draft;
  add_installer_candidates(draft, f.prefs, f.env);
  auto items = f.items(draft);
  std::vector<const DeepCleanItem*> receipts_found;
  for (const auto& i : items)
    if (i.kind == "system-receipt") receipts_found.push_back(&i);
  // Four files give two items: the pair sharing com.x.y counts once, the unreadable plist once,
  // and the .bom file is ignored.
  ASSERT_EQ(receipts_found.size(), 2u);
  const DeepCleanItem* xy = nullptr;
  // Searches by evidence because either of the two files could stand for com.x.y, which makes path
  // and label unsuitable for finding it.
  for (const auto* r : receipts_found)
    if (r->evidence.size() > 1 && r->evidence[1] == "package id: com.x.y") xy = r;
  ASSERT_NE(xy, nullptr);
  EXPECT_TRUE(xy->is_protected);
  EXPECT_EQ(xy->risk, Safety::risky);
  EXPECT_EQ(xy->confidence, Confidence::high);
  // The application hint is the last piece of the package id, here y from com.x.y.
  EXPECT_EQ(xy->evidence,
            (std::vector<std::string>{"系统级安装收据", "package id: com.x.y", "app hint: y"}));
  EXPECT_EQ(xy->rule_id, "installer-artifact:system-receipt");
  const DeepCleanItem* plain = receipts_found[0] == xy ? receipts_found[1] : receipts_found[0];
  EXPECT_EQ(plain->label, "org.plain.tool.plist");
  EXPECT_EQ(plain->evidence[1], "package id: org.plain.tool");

  // The user's own receipt and sandbox folders are offered whole, one item per folder, unlike the
  // system receipts with one item per package.
  const auto* user_receipts = f.find(items, "Library/Receipts");
  ASSERT_NE(user_receipts, nullptr);
  EXPECT_EQ(user_receipts->kind, "installer-receipt");
  EXPECT_EQ(user_receipts->label, "Receipts");
  const auto* sandboxes = f.find(items, "Library/InstallerSandboxes");
  ASSERT_NE(sandboxes, nullptr);
  EXPECT_EQ(sandboxes->kind, "installer-leftover");
  EXPECT_EQ(sandboxes->rule_id, "installer-artifact:user-leftover");
}

TEST(PlanSources, CacheDiscovery) {
  SourceFixture f;
  // This application's name matches the cache folder "acmestudio" once case and spaces are
  // ignored, which gives that folder high confidence below.
  test::make_bundle(f.home.path("Applications"), "Acme Studio.app",
                    "<dict><key>CFBundleIdentifier</key><string>com.acme.studio</string>"
                    "<key>CFBundleName</key><string>Acme Studio</string></dict>");
  test::make_bundle(f.home.path("Applications"), "Hidden Tool.app",
                    "<dict><key>CFBundleIdentifier</key><string>com.hidden.tool</string>"
                    "<key>CFBundleName</key><string>Hidden Tool</string></dict>");
  for (const char* name : {"com.apple.Safari", "SomeApp", "com.example.x", "acmestudio", ".hidden",
                           "com.hidden.tool", "Blocked Thing"})
    f.home.write(std::string("Library/Caches/") + name + "/f", "data");
  // The first entry is an application name, yet it also removes the cache com.hidden.tool, which
  // is tied to it through the installed bundle. The second matches "Blocked Thing" despite the
  // different case and the extra word.
  f.prefs.excludedApps = {"Hidden Tool", "blocked"};
  PlanDraft draft;
  add_cache_discovery_candidates(draft, f.prefs, f.env,
                                 collect_installed_apps(f.env.roots, *f.env.plist));
  auto items = f.items(draft);
  auto labels = f.labels(items);
  std::sort(labels.begin(), labels.end());
  // Of seven folders four remain: two are excluded by preference, and the one starting with a dot
  // is not offered either.
  EXPECT_EQ(labels, (std::vector<std::string>{"SomeApp", "acmestudio", "com.apple.Safari",
                                              "com.example.x"}));
  // A cache named like a system one is still listed, but unselected and with its own reason, while
  // an ordinary cache such as SomeApp starts out selected.
  const auto* safari = f.find(items, "Library/Caches/com.apple.Safari");
  EXPECT_EQ(safari->risk, Safety::careful);
  EXPECT_FALSE(safari->default_selected);
  EXPECT_TRUE(safari->requires_confirmation);
  EXPECT_EQ(safari->reason, "系统命名缓存需要用户确认后再清理。");
  const auto* some = f.find(items, "Library/Caches/SomeApp");
  EXPECT_EQ(some->risk, Safety::safe);
  EXPECT_TRUE(some->default_selected);
  // Confidence grows with what the name tells: low for a plain word, medium for a reverse-domain
  // name, high when an installed application matches.
  EXPECT_EQ(some->confidence, Confidence::low);
  EXPECT_EQ(some->evidence, std::vector<std::string>{"来自 ~/Library/Caches"});
  EXPECT_EQ(f.find(items, "Library/Caches/com.example.x")->confidence, Confidence::medium);
  EXPECT_EQ(f.find(items, "Library/Caches/acmestudio")->confidence, Confidence::high);
}

TEST(PlanSources, Leftovers) {
  SourceFixture f;
  // Ages the folder after writing into it, because creating the file would set the folder's
  // modification time back to now.
  auto make_old = [&](const std::string& name, double days) {
    f.home.write("Library/Application Support/" + name + "/data", "data");
    f.home.age("Library/Application Support/" + name, days);
  };
  // The one real leftover. Each entry after it differs in a way that rules it out: too recent at
  // 10 days, no reverse-domain name, an installed application, the program's own folder, a system
  // name, an exclusion, and a plain file instead of a folder.
  make_old("com.acme.tool", 40);
  make_old("com.fresh.tool", 10);
  make_old("AcmeTool", 40);
  make_old("org.installed.thing", 40);
  make_old("com.varlo.pellacor", 40);
  make_old("com.apple.stuff", 40);
  make_old("net.excluded.app", 40);
  f.home.write("Library/Application Support/com.file.only", "x");
  f.home.age("Library/Application Support/com.file.only", 40);
  test::make_bundle(
      f.home.path("Applications"), "Thing.app",
      "<dict><key>CFBundleIdentifier</key><string>org.installed.thing</string></dict>");
  f.prefs.excludedApps = {"net.excluded.app"};
  auto apps = collect_installed_apps(f.env.roots, *f.env.plist);
  PlanDraft draft;
  add_leftover_candidates(draft, f.prefs, f.env, apps);
  auto items = f.items(draft);
  EXPECT_EQ(f.labels(items), std::vector<std::string>{"卸载残留 · com.acme.tool"});
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].group_id, "app-leftovers");
  EXPECT_EQ(items[0].kind, "app-leftover");
  EXPECT_EQ(items[0].rule_id, "zorv-app-leftover");
  EXPECT_FALSE(items[0].default_selected);

  // An installed application claiming the folder by its bundle id.
  test::make_bundle(f.home.path("Applications"), "Acme Tool.app",
                    "<dict><key>CFBundleIdentifier</key><string>com.acme.tool</string></dict>");
  // The applications are collected again because the earlier list was made before Acme Tool
  // existed and would still let its folder through.
  PlanDraft claimed;
  add_leftover_candidates(claimed, f.prefs, f.env,
                          collect_installed_apps(f.env.roots, *f.env.plist));
  EXPECT_TRUE(f.items(claimed).empty());
}

TEST(PlanSources, PresetLabelsAndPaths) {
  SourceFixture f;
  f.home.write("Library/Caches/pip/x", "12345");
  f.home.write(".cargo/registry/cache/a", "1");
  f.home.write(".cargo/git/b", "22");
  PlanDraft draft;
  add_preset_candidates(draft, f.prefs, f.env);
  auto items = f.items(draft);
  const auto* pip = f.find(items, "Library/Caches/pip");
  ASSERT_NE(pip, nullptr);
  EXPECT_EQ(pip->label, "Python pip 缓存");
  EXPECT_EQ(pip->group_id, "developer-tools");
  EXPECT_EQ(pip->kind, "known-cache");
  EXPECT_EQ(pip->rule_id, "zorv-preset:python");
  EXPECT_EQ(pip->rule_version, "1.0.0");
  EXPECT_EQ(pip->evidence, std::vector<std::string>{"内置预设: python"});
  // No runner is set, so this is the walked size: the five bytes of the single file.
  EXPECT_EQ(pip->size_bytes, 5u);
  EXPECT_TRUE(pip->default_selected);
  ASSERT_TRUE(pip->meta);
  EXPECT_EQ(pip->meta->file_type, FileKind::directory);
  // One preset can cover several folders. The folder's own name is then added to the label so that
  // the two Rust entries can be told apart.
  EXPECT_EQ(f.find(items, ".cargo/registry/cache")->label, "Rust 缓存 · cache");
  EXPECT_EQ(f.find(items, ".cargo/git")->label, "Rust 缓存 · git");

  // Excludes by the preset's id, the same word that follows "zorv-preset:" in the rule, not by its
  // label or folder name.
  f.prefs.excludedApps = {"python"};
  PlanDraft excluded;
  add_preset_candidates(excluded, f.prefs, f.env);
  EXPECT_EQ(f.find(f.items(excluded), "Library/Caches/pip"), nullptr);
}

TEST(PlanSources, TheTrashAsOneItem) {
  SourceFixture f;
  f.home.write(".local/share/Trash/files/old.txt", "12345");
  PlanDraft draft;
  add_trash_candidate(draft, f.prefs, f.env);
  auto items = f.items(draft);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].label, "废纸篓");
  EXPECT_EQ(items[0].group_id, "trash");
  EXPECT_EQ(items[0].kind, "trash");
  EXPECT_EQ(items[0].rule_id, "user-trash");
  // The Trash is offered as a whole but left unselected, so emptying it takes a deliberate choice.
  EXPECT_FALSE(items[0].default_selected);
  EXPECT_TRUE(items[0].requires_confirmation);
  EXPECT_EQ(items[0].size_bytes, 5u);

  // du answering 0 leaves no Trash item (no walk fallback for a number).
  auto du = std::make_shared<test::ScriptedProcessRunner>();
  // The five-byte file is still in place, so a walk would report 5 and keep the item. Its absence
  // shows that du's zero was accepted as the answer.
  du->outcome = ProcessOutput{0, false, "0\t" + f.env.trash_folder + "\n", ""};
  f.env.runner = du;
  PlanDraft zero;
  add_trash_candidate(zero, f.prefs, f.env);
  EXPECT_TRUE(f.items(zero).empty());
}

// Neither the home nor the fake system roots contain anything, so every source has to cope with
// missing folders.
TEST(BuildDeepCleanPlan, EmptyHomeGivesAnEmptyPlan) {
  SourceFixture f;
  auto plan = build_deep_clean_plan(f.prefs, f.env);
  EXPECT_TRUE(plan.groups.empty());
  EXPECT_EQ(plan.item_count, 0u);
}

// The folders are measured at once while the sources run: each once, and the plan reads the sizes
// du gave, as when they were measured one by one (a folder du sizes at 0 stays out).
TEST(BuildDeepCleanPlan, FoldersMeasuredOnceEachAhead) {
  SourceFixture f;
  std::vector<std::pair<std::string, std::uint64_t>> caches;
  // Gives cache0 to cache19 sizes of 0 to 19 KiB. Each really holds four bytes, so a size in whole
  // KiB can just come from du, and a mix-up between folders would show.
  for (int i = 0; i < 20; ++i) caches.emplace_back("cache" + std::to_string(i), i);
  auto du = std::make_shared<test::ScriptedProcessRunner>();
  for (const auto& [name, kib] : caches) {
    f.home.write("Library/Caches/" + name + "/f", "data");
    std::string path = f.home.path("Library/Caches/" + name);
    // Answers just this exact argument list, so each folder gets its own size.
    du->on(kDuProgram, {"-skP", "--", path}, test::exits(0, std::to_string(kib) + "\t" + path));
  }
  f.env.runner = du;
  auto plan = build_deep_clean_plan(f.prefs, f.env);

  std::map<std::string, std::uint64_t> sizes;
  for (const auto& g : plan.groups)
    for (const auto& i : g.items) sizes[i.path] = i.size_bytes;
  for (const auto& [name, kib] : caches) {
    auto it = sizes.find(f.home.path("Library/Caches/" + name));
    // The folder exists and has content, but du's zero keeps it out of the plan. The others are
    // converted from KiB, so cache7 must show 7 * 1024 = 7168 bytes.
    if (kib == 0) {
      EXPECT_EQ(it, sizes.end()) << name;
    } else {
      ASSERT_NE(it, sizes.end()) << name;
      EXPECT_EQ(it->second, kib * 1024) << name;
    }
  }
  auto lines = du->lines_of(kDuProgram);
  std::set<std::string> distinct(lines.begin(), lines.end());
  // A set drops repeats, so equal counts mean that no command line ran twice, including those for
  // folders other than the caches.
  EXPECT_EQ(distinct.size(), lines.size());
  // Includes cache0: that it is empty is known just after measuring, so it needs its one run too.
  for (const auto& [name, kib] : caches)
    EXPECT_EQ(distinct.count(std::string(kDuProgram) + " -skP -- " +
                             f.home.path("Library/Caches/" + name)),
              1u)
        << name;
}

TEST(BuildDeepCleanPlan, ProtectedDataInsideADiscoveredCacheKeepsTheFolderOutOfReach) {
  SourceFixture f;
  // Sets up two folders that both hold something special but end differently. Protected data
  // inside tealdeer keeps that folder in the plan, marked and unselected; the selected Chrome item
  // inside Google removes the Google folder from the plan.
  f.home.write("Library/Caches/tealdeer/tldr-pages/p.md", "page");
  f.home.write("Library/Caches/Google/Chrome/f", "chrome");
  auto plan = build_deep_clean_plan(f.prefs, f.env);
  // Holds pointers into the plan, which must therefore stay unchanged until the checks are done.
  std::vector<const DeepCleanItem*> all;
  for (const auto& g : plan.groups)
    for (const auto& i : g.items) all.push_back(&i);
  const DeepCleanItem* tealdeer = nullptr;
  bool google = false;
  for (const auto* i : all) {
    if (i->path == f.home.path("Library/Caches/tealdeer")) tealdeer = i;
    if (i->path == f.home.path("Library/Caches/Google")) google = true;
  }
  ASSERT_NE(tealdeer, nullptr);
  EXPECT_TRUE(tealdeer->is_protected);
  EXPECT_FALSE(tealdeer->default_selected);
  EXPECT_FALSE(google);  // holds the browser preset's Chrome folder
  // The protected tealdeer item is enough to keep the app-cache group, which comes before browsers
  // in the fixed group order.
  EXPECT_EQ(plan.groups[0].id, "app-cache");
  EXPECT_EQ(plan.groups[1].id, "browsers");
}

}  // namespace
}  // namespace pt
