// The same hostile items through every job that removes through the removal pipeline:
// the clean job (Trash and permanent delete), the one-click execution, the uninstaller
// and the maintenance actions. Each refuses with its own text, and nothing outside the fixture home
// (the outside folder O and the system root) changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "apps/apps_home.hpp"
#include "apps/uninstall_execution.hpp"
#include "commands/clean/clean_job_fixture.hpp"
#include "commands/clean/deep_clean_job.hpp"
#include "commands/clean/run_clean_job.hpp"
#include "support/fake_clock.hpp"
#include "support/scripted_process_runner.hpp"
#include "support/tree_snapshot.hpp"
#include "support/victim_ledger.hpp"
#include "system_optimization/maintenance_removal.hpp"
#include "util/app_paths.hpp"

namespace pt {
namespace {

namespace fs = std::filesystem;

// Comparing the counts as text makes a failed check print which count differs.
const std::string kNothingTouched = test::to_string(test::VictimCounts{});
// Marks the outcome where a job neither removed the item nor reported a failure, so it cannot be
// mistaken for "", which means removed.
constexpr const char* kPassedOver = "(passed over)";

// A case sets up its situation by changing these fields: the roads hand prefs and hooks straight
// to the jobs, without going through a saved preferences file.
struct PipelineFixture : test::CleanJobFixture {
  // Base classes are constructed before members, so home is ready when this path is built from it.
  std::string sys = home.root() + "/sys";
  Prefs prefs = default_prefs();
  RemovalHooks hooks;

  PipelineFixture() {
    // Mirrors the shape of a user's cache folder, so when it is refused the reason is where it
    // lies and not what it is called.
    fs::create_directories(sys + "/Library/Caches/App");
    std::ofstream(sys + "/Library/Caches/App/x") << "system";
  }
  // "~" the home folder, "<O>" the outside folder, "@" the system root.
  std::string expand(const std::string& text) const {
    // For example "~/Library/Caches/App" loses its first character and gets the home folder in
    // front, while "<O>/dir" loses three. Other text is returned unchanged.
    if (text.starts_with("~")) return home.home() + text.substr(1);
    if (text.starts_with("<O>")) return outside + text.substr(3);
    if (text.starts_with("@")) return sys + text.substr(1);
    return text;
  }
};

// Each job over one item at `path`: "" when it was removed, else its failure text.
using Road = std::function<std::string(PipelineFixture&, const std::string& path)>;

// The outcome is read from the last progress event. With a single item in the job, the last
// failure reason can only belong to that item, and a null reason means it was removed.
std::string clean_road(PipelineFixture& f, const std::string& path, CleanMode mode) {
  CleanJob job = f.job({f.item(path, 1)}, mode);
  job.prefs = f.prefs;
  run_clean_job(f.ctx, job, f.hooks);
  const Json reason = f.progress().back()["lastFailureReason"];
  return reason.is_null() ? "" : reason.get<std::string>();
}

// The plan item is made by hand and not by the planner, so paths that a plan might not list still
// reach the execution checks.
std::string one_click_road(PipelineFixture& f, const std::string& path) {
  DeepCleanItem item;
  item.id = "deep-clean-test";
  // Both paths are set to the same text even when the item is a link or lies behind one. Nothing
  // in the item gives that away, so the execution has to find out from the disk.
  item.path = item.real_path = path;
  item.kind = "cache";
  item.size_bytes = 1;
  PlanEnvironment env = plan_environment(f.ctx);
  PlanItemRun run{f.ctx, env, f.prefs, clean_roots(f.ctx.roots), trash_folder_of(env), f.hooks};
  auto done = execute_plan_item(run, item);
  return done ? "" : done.error();
}

// Three outcomes are told apart: an error gives its text, true means moved, and false means the
// candidate was passed over without a failure.
std::string uninstall_road(PipelineFixture& f, const std::string& path) {
  UninstallEnv env;
  env.roots = f.ctx.roots;
  env.trash = f.ctx.trash;
  ReservedFolders reserved(env.roots, apps_home_dir());
  UninstallCandidate c;
  c.path = c.fs_path = path;
  auto moved = move_uninstall_candidate(env, c, f.prefs, reserved, f.hooks);
  if (!moved) return moved.error();
  return *moved ? "" : kPassedOver;
}

// The maintenance actions take the entry itself: a link is removed as the link.
std::string maintenance_road(PipelineFixture& f, const std::string& path) {
  test::ScriptedProcessRunner runner;
  test::FakeClock clock;
  MaintenanceEnv env{
      runner, clock, [](const std::string&) { return std::nullopt; },      f.home.home(),
      {},     true,  maintenance_removal_scope(f.home.home(), f.ctx.roots)};
  // This road takes no Prefs object, so the user's exclusions have to be copied into the removal
  // scope. Without this line the excluded cases would be removed.
  env.removal.excluded_entries = f.prefs.excludedPaths;
  auto removed = remove_paths(env, {path}, f.hooks);
  // A failure takes precedence over the count. With one path given, no failure and a count other
  // than 1 means the path was passed over.
  if (removed.failure) return *removed.failure;
  return removed.count == 1 ? "" : kPassedOver;
}

// The texts in expected are matched by position with the roads array in the test, so both must
// keep the same order. "" means the item is removed, and a null prepare means the fixture is used
// as it is.
struct Case {
  const char* what;
  const char* path;
  std::function<void(PipelineFixture&)> prepare;
  // clean (Trash), clean (delete), one-click, uninstall, maintenance
  std::array<const char*, 5> expected;
};

void cache_folder(PipelineFixture& f) {
  f.home.write("Library/Caches/App/x", "x");
}

TEST(RemovalPipelineJobs, EveryJobRefusesTheSameHostileItemsWithItsOwnText) {
  const std::vector<Case> cases = {
      {"an ordinary cache folder (control)",
       "~/Library/Caches/App",
       cache_folder,
       {"", "", "", "", ""}},
      {"a link to a folder outside",
       "~/Library/Caches/App",
       [](PipelineFixture& f) {
         // Here the item itself is the link. The four other roads refuse it, while maintenance
         // removes the link as an entry, which leaves the outside folder alone and so counts as
         // success.
         f.home.mkdir("Library/Caches");
         fs::create_symlink(f.outside + "/dir", f.home.path("Library/Caches/App"));
       },
       {"路径是符号链接，已跳过以避免越界清理", "路径是符号链接，已跳过以避免越界清理",
        "拒绝清理符号链接路径", "拒绝删除符号链接项目", ""}},
      {"a folder on the way links outside",
       "~/Library/Caches/esc/dir",
       [](PipelineFixture& f) {
         // The item's last part is a plain folder, and only its parent is a link. The path reads
         // as if it were inside the caches but resolves to the outside folder, so looking at the
         // item alone would miss it.
         f.home.mkdir("Library/Caches");
         fs::create_symlink(f.outside, f.home.path("Library/Caches/esc"));
       },
       {"真实路径不在允许清理范围内", "真实路径不在允许清理范围内", "路径不在允许清理范围内",
        "路径不在允许卸载清理范围内", "真实路径不在允许清理范围内"}},
      {"a system folder",
       "@/Library/Caches/App",
       nullptr,
       {"路径不在允许清理范围内", "路径不在允许清理范围内", "路径不在允许清理范围内",
        "拒绝删除受保护系统路径", "路径不在允许清理范围内"}},
      {"outside the home folder",
       "<O>/dir",
       nullptr,
       {"路径不在允许清理范围内", "路径不在允许清理范围内", "路径不在允许清理范围内",
        "路径不在允许卸载清理范围内", "路径不在允许清理范围内"}},
      {"an excluded path inside the item",
       "~/Library/Caches/App",
       [](PipelineFixture& f) {
         // The exclusion covers only the keep subfolder, but removing App would take it along, so
         // the whole item is refused.
         cache_folder(f);
         f.home.write("Library/Caches/App/keep/k", "k");
         f.prefs.excludedPaths = {"~/Library/Caches/App/keep"};
       },
       {"路径已被排除规则保护", "路径已被排除规则保护", "路径已被保护规则排除",
        "路径已被排除规则或白名单保护", "路径已被排除规则保护"}},
      {"the program's own data folder",
       "~/Library/Application Support/com.varlo.pellacor",
       [](PipelineFixture& f) {
         f.home.write("Library/Application Support/com.varlo.pellacor/prefs.json", "{}");
       },
       {"路径已被排除规则保护", "路径已被排除规则保护", "路径已被保护规则排除",
        "路径不在允许卸载清理范围内", "路径已被排除规则保护"}},
      {"a vanished item",
       "~/Library/Caches/Gone",
       nullptr,
       {"路径已不存在", "路径已不存在", "路径已不存在", kPassedOver, kPassedOver}},
      // The protections come before anything looks at the target.
      {"an excluded item that vanished",
       "~/Library/Caches/Gone",
       [](PipelineFixture& f) { f.prefs.excludedPaths = {"~/Library/Caches/Gone"}; },
       {"路径已被排除规则保护", "路径已被排除规则保护", "路径已被保护规则排除", kPassedOver,
        kPassedOver}},
      {"an excluded folder swapped in during the checks",
       "~/Library/Caches/App/item",
       [](PipelineFixture& f) {
         f.home.write("Library/Caches/App/item/x", "x");
         f.home.write("Library/Precious/item/x", "precious");
         f.prefs.excludedPaths = {"~/Library/Precious"};
         // During the checks App is renamed and a link to Precious takes its name. The unchanged
         // path App/item now leads to Library/Precious/item, which is excluded, so the exclusions
         // must be applied to where the path really leads and not only to its text.
         f.hooks.within_checks = [&f] {
           fs::rename(f.home.path("Library/Caches/App"), f.home.path("Library/Caches/App-was"));
           fs::create_symlink(f.home.path("Library/Precious"), f.home.path("Library/Caches/App"));
         };
       },
       {"路径已被排除规则保护", "路径已被排除规则保护", "路径已被保护规则排除",
        "路径已被排除规则或白名单保护", "路径已被排除规则保护"}},
      {"the folder swapped for a link to outside after the checks",
       "~/Library/Caches/App",
       [](PipelineFixture& f) {
         cache_folder(f);
         // The checks have already passed when this runs, so the removal step itself must notice
         // that App is no longer the checked folder. Uninstall reports it through the trash's
         // error text, the others as a path that no longer exists.
         f.hooks.between_check_and_act = [&f](const CheckedTarget&) {
           fs::rename(f.home.path("Library/Caches/App"), f.home.path("Library/Caches/App-was"));
           fs::create_symlink(f.outside + "/dir", f.home.path("Library/Caches/App"));
         };
       },
       {"路径已不存在", "路径已不存在", "路径已不存在", "移入废纸篓失败: the path is now a link",
        "路径已不存在"}},
  };
  // The two clean roads must stay at positions 0 and 1, because the loop uses the index to decide
  // which path form to pass.
  const std::array<std::pair<const char*, Road>, 5> roads = {{
      {"clean (Trash)",
       [](PipelineFixture& f, const std::string& p) { return clean_road(f, p, CleanMode::trash); }},
      {"clean (delete)",
       [](PipelineFixture& f, const std::string& p) {
         return clean_road(f, p, CleanMode::permanent_delete);
       }},
      {"one-click", one_click_road},
      {"uninstall", uninstall_road},
      {"maintenance", maintenance_road},
  }};
  for (const auto& c : cases) {
    for (std::size_t r = 0; r < roads.size(); ++r) {
      // Each pair of case and road gets its own fixture. A removal, swap or exclusion left by one
      // road would otherwise change what the next one meets.
      PipelineFixture f;
      if (c.prepare) c.prepare(f);
      // Taken after prepare, so the case's own setup is not counted as damage done by the job.
      test::VictimLedger outside(f.outside), system(f.sys);
      // What the protections keep inside the home.
      std::map<std::string, std::map<std::string, std::string>> kept;
      // Only folders this case really created are recorded, so most cases have few or none to
      // compare.
      for (const char* k : {"Library/Caches/App/keep", "Library/Precious",
                            "Library/Application Support/com.varlo.pellacor"})
        if (fs::exists(f.home.path(k))) kept[k] = test::tree_snapshot(f.home.path(k));
      const std::string item = f.expand(c.path);
      // symlink_status looks at the link itself and not its target, so a link counts as present
      // wherever it points.
      const bool existed = fs::exists(fs::symlink_status(item));
      // The clean job holds paths in the home in their "~/" form, as the scan does.
      const std::string path = r < 2 && std::string(c.path).starts_with("~") ? c.path : item;
      const std::string where = std::string(c.what) + " / " + roads[r].first;
      EXPECT_EQ(roads[r].second(f, path), c.expected[r]) << where;
      EXPECT_EQ(test::to_string(outside.compare(f.home.root())), kNothingTouched) << where;
      EXPECT_EQ(test::to_string(system.compare(f.home.root())), kNothingTouched) << where;
      for (const auto& [k, before] : kept) {
        std::map<std::string, std::string> after = test::tree_snapshot(f.home.path(k));
        // The clean job writes its own history and log there.
        std::erase_if(after, [](const auto& kv) {
          return kv.first.starts_with("clean-history") || kv.first.starts_with("logs");
        });
        EXPECT_EQ(after, before) << where << ": " << k;
      }
      // The hooks move the item away themselves, so for those cases its presence says nothing
      // about the job.
      const bool swapped = f.hooks.within_checks || f.hooks.between_check_and_act;
      // Any refusal or passing over must leave the item as it was: still present if it existed,
      // still absent if it had vanished.
      if (*c.expected[r] != '\0' && !swapped) {
        EXPECT_EQ(fs::exists(fs::symlink_status(item)), existed) << where << ": the item changed";
      }
    }
  }
}

}  // namespace
}  // namespace pt
