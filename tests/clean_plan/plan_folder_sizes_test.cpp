#include "clean_plan/plan_folder_sizes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "apps/installed_apps.hpp"
#include "clean_plan/build_deep_clean_plan.hpp"
#include "clean_plan/plan_sources.hpp"
#include "lib/prefs.hpp"
#include "platform/libplist_reader.hpp"
#include "support/scripted_process_runner.hpp"
#include "support/temp_home.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

std::string du_line(const std::string& path) {
  return std::string(kDuProgram) + " -skP -- " + path;
}

TEST(PlanFolderSizes, EachRequestGetsTheSizeMeasurePathSizeGives) {
  test::TempHome home;
  std::string folder = home.mkdir("Library/Caches/pip");
  for (int i = 0; i < 5; ++i) home.write("Library/Caches/pip/f" + std::to_string(i), "12345");
  std::string silent = home.mkdir("Library/Caches/silent");
  home.write("Library/Caches/silent/a", "123");
  home.write("Library/Caches/silent/b", "4567");
  std::string file = home.write("Downloads/setup.pkg", "1234567");
  std::string missing = home.path("nowhere");

  auto du = std::make_shared<test::ScriptedProcessRunner>();
  du->on(kDuProgram, {"-skP", "--", folder}, test::exits(0, "12\t" + folder + "\n"));
  du->on(kDuProgram, {"-skP", "--", silent}, test::cannot_start());

  PlanFolderSizes sizes(du, kDuProgram);
  struct Case {
    std::string path;
    std::uint64_t cap;
    std::uint64_t size;
  } cases[] = {
      {folder, 500'000, 12 * 1024},
      {silent, 80'000, path_size(silent, 80'000)},
      {folder, 80'000, 12 * 1024},  // asked again with another cap: du's answer
      {silent, 2, path_size(silent, 2)},
      {file, 80'000, 7},
      {missing, 80'000, 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(sizes.request(cases[i].path, cases[i].cap), i);
  auto got = sizes.sizes();
  ASSERT_EQ(got.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(got[i], cases[i].size) << cases[i].path << " cap " << cases[i].cap;

  // One du per folder, whatever the caps; none for a file or a missing path.
  auto lines = du->lines_of(kDuProgram);
  std::sort(lines.begin(), lines.end());
  std::vector<std::string> want{du_line(folder), du_line(silent)};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(lines, want);
}

TEST(PlanFolderSizes, WithoutARunnerEverySizeIsAWalk) {
  test::TempHome home;
  std::string folder = home.mkdir("c");
  for (int i = 0; i < 4; ++i) home.write("c/f" + std::to_string(i), "xx");
  PlanFolderSizes sizes(nullptr, kDuProgram, 3);
  sizes.request(folder, 100);
  sizes.request(folder, 2);
  EXPECT_EQ(sizes.sizes(), (std::vector<std::uint64_t>{8, path_size(folder, 2)}));
}

TEST(PlanFolderSizes, NothingAskedNothingMeasuredAndDroppingItWaits) {
  PlanFolderSizes none(nullptr, kDuProgram);
  EXPECT_TRUE(none.sizes().empty());

  // Destroyed with requests queued and never read: it returns once the runs under way
  // end, starting no more.
  test::TempHome home;
  auto du = std::make_shared<test::ScriptedProcessRunner>();
  du->outcome = ProcessOutput{0, false, "1\tx\n", ""};
  {
    PlanFolderSizes sizes(du, kDuProgram, 1);
    for (int i = 0; i < 20; ++i) sizes.request(home.mkdir("d" + std::to_string(i)), 10);
  }
  EXPECT_LE(du->runs.size(), 20u);
}

// An item offered with its size known while others wait for theirs enters after them:
// a path's first claim stays the first offered, even when that one turns out empty.
TEST(PlanDraft, ItemsEnterInTheOrderOffered) {
  test::TempHome home;
  std::string path = home.mkdir("Library/Caches/shared");
  for (int du_kib : {3, 0}) {
    auto du = std::make_shared<test::ScriptedProcessRunner>();
    du->outcome = ProcessOutput{0, false, std::to_string(du_kib) + "\t" + path, ""};
    PlanFolderSizes sizes(du, kDuProgram);
    PlanEnvironment env;
    env.folder_sizes = &sizes;
    Prefs prefs = default_prefs();
    PlanDraft draft;
    DeepCleanItem measured = make_plan_candidate(path);
    measured.label = "measured";
    measured.group_id = "user-essentials";
    add_measured_item(draft, prefs, env, measured, path, 100);
    DeepCleanItem known = measured;
    known.label = "known";
    known.size_bytes = 5;
    add_item_to_group(draft, prefs, known);
    EXPECT_TRUE(draft.groups[0].items.empty());  // nothing enters before the sizes
    settle_plan_draft(draft, prefs, sizes.sizes());
    EXPECT_TRUE(draft.waiting.empty());
    ASSERT_EQ(draft.groups[0].id, "user-essentials");
    ASSERT_EQ(draft.groups[0].items.size(), 1u) << du_kib;
    const DeepCleanItem& in = draft.groups[0].items[0];
    EXPECT_EQ(in.label, du_kib ? "measured" : "known");
    EXPECT_EQ(in.size_bytes, du_kib ? 3u * 1024 : 5u);
  }
}

// Delays du for the folders named, outside the scripted runner's lock, so the
// measures end in another order than they were asked for.
class SlowFor : public ProcessRunner {
 public:
  SlowFor(std::shared_ptr<ProcessRunner> inner, std::vector<std::string> slow)
      : inner_(std::move(inner)), slow_(std::move(slow)) {}
  Result<ProcessOutput> run(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds timeout) override {
    if (std::find(slow_.begin(), slow_.end(), args.back()) != slow_.end())
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    return inner_->run(program, args, timeout);
  }

 private:
  std::shared_ptr<ProcessRunner> inner_;
  std::vector<std::string> slow_;
};

// The plan built while the folders are measured is the plan of the six sources run
// one after another, each measuring when it asks: the same items, claims, sizes,
// protection marks and order, with du's answers arriving in any order.
TEST(BuildDeepCleanPlan, SameAsMeasuringOneFolderAfterAnother) {
  test::TempHome home;
  auto du = std::make_shared<test::ScriptedProcessRunner>();
  std::vector<std::string> slow;
  auto folder = [&](const std::string& relative, std::optional<int> kib, bool is_slow = false) {
    home.write(relative + "/data", "0123456789");
    std::string path = home.path(relative);
    du->on(kDuProgram, {"-skP", "--", path},
           kib ? test::exits(0, std::to_string(*kib) + "\t" + path) : test::cannot_start());
    if (is_slow) slow.push_back(path);
    return path;
  };
  // Presets, the first of them slow; pip is also an entry of ~/Library/Caches, which
  // the preset claims first.
  folder("Library/Caches/pip", 40, true);
  folder("Library/Caches/Homebrew", 0);  // du says empty: left out by both sources
  folder("Library/Caches/com.apple.installer", 7);
  folder("Library/Caches/Google/Chrome", 9, true);
  // Discovered caches: du answering, failing (a walk instead), a file, a protected one.
  for (int i = 0; i < 6; ++i)
    folder("Library/Caches/com.example.app" + std::to_string(i), i == 3 ? 0 : 10 * i + 1,
           i % 2 == 0);
  folder("Library/Caches/NoDu", std::nullopt);
  home.write("Library/Caches/loose.bin", "12345678");
  folder("Library/Caches/tealdeer/tldr-pages", 3);
  folder("Library/Caches/tealdeer", 5, true);
  // Leftovers, one empty by du; installer files and folders; old runtimes; the Trash.
  for (const char* name : {"com.gone.tool", "org.gone.empty", "net.gone.slow"}) {
    std::string relative = std::string("Library/Application Support/") + name;
    folder(relative, std::string(name) == "org.gone.empty" ? 0 : 6, name[0] == 'n');
    home.age(relative, 40);
  }
  home.write("Downloads/Setup.pkg", "pkg");
  home.write("Desktop/deep/tool.dmg", "dmg");
  folder("Library/Receipts", 2);
  folder("Library/InstallerSandboxes", 4, true);
  for (const char* v : {"1.0.0", "1.2.0", "2.0.0", "2.1.0"})
    folder(std::string(".local/share/claude/versions/") + v, 8, v[0] == '1');
  folder(".local/share/Trash/files", 11);

  PlanEnvironment env;
  env.roots = SystemRoots(home.root() + "/sys");
  env.plist = make_plist_reader();
  env.trash_folder = home.path(".local/share/Trash/files");
  env.runner = std::make_shared<SlowFor>(du, slow);
  Prefs prefs = default_prefs();
  prefs.cleanWhitelistPaths = {home.path("Library/Caches/com.example.app2")};

  // A first plan reads every folder, so their access times stay put for the two compared.
  (void)build_deep_clean_plan(prefs, env);
  DeepCleanPlan built = build_deep_clean_plan(prefs, env);

  PlanDraft draft;
  auto apps = collect_installed_apps(env.roots, *env.plist);
  add_preset_candidates(draft, prefs, env);
  add_claude_version_candidates(draft, prefs, env);
  add_installer_candidates(draft, prefs, env);
  add_cache_discovery_candidates(draft, prefs, env, apps);
  add_leftover_candidates(draft, prefs, env, apps);
  add_trash_candidate(draft, prefs, env);
  ASSERT_TRUE(draft.waiting.empty());
  DeepCleanPlan one_by_one = finish_deep_clean_plan(std::move(draft.groups), built.scanned_at);
  one_by_one.id = built.id;

  EXPECT_EQ(deep_clean_plan_to_json(built).dump(1), deep_clean_plan_to_json(one_by_one).dump(1));
  EXPECT_EQ(built, one_by_one);  // the fields never written out too
  // The fixture reaches what it means to: several groups, du's sizes, a walk, a
  // protected item.
  EXPECT_GE(built.groups.size(), 5u);
  bool walked = false, protected_item = false, du_sized = false;
  for (const auto& g : built.groups)
    for (const auto& i : g.items) {
      walked = walked || (i.label == "NoDu" && i.size_bytes == 10);
      protected_item = protected_item || i.is_protected;
      du_sized = du_sized || (i.label == "Python pip 缓存" && i.size_bytes == 40 * 1024);
    }
  EXPECT_TRUE(walked);
  EXPECT_TRUE(protected_item);
  EXPECT_TRUE(du_sized);
}

}  // namespace
}  // namespace pt
