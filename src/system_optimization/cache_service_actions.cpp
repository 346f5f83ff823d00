/*
 * Carries out seven maintenance actions on caches, system databases, memory, periodic scripts and
 * the start-up volume. Each first makes its read-only checks, then answers a dry run, and only
 * after that starts programs or removals that change something; keep new steps in that order.
 * Because the checks come first, a dry run mostly gives the same skips and warnings as a real run.
 * The actions share no state and leave `options` unchanged.
 */
#include "system_optimization/cache_service_actions.hpp"

#include "system_optimization/action_files.hpp"
#include "system_optimization/maintenance_removal.hpp"
#include "system_optimization/program_output_checks.hpp"
#include "system_optimization/program_runs.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kCacheSizeCap = 20000;
constexpr std::uint64_t kStalePeriodicDays = 7;
// Must stay at or above kStalePeriodicDays, or a missing log would pass as current.
constexpr std::uint64_t kUnknownPeriodicAge = 8;  // a missing log counts as stale

std::string periodic_log(const MaintenanceEnv& env) {
  // A value that is not valid UTF-8 is ignored as if the variable were unset.
  if (auto value = env.environment("ZORV_PERIODIC_LOG"); value && is_valid_utf8(*value))
    return *value;
  return env.paths.periodic_log;
}

}  // namespace

ActionOutcome cache_refresh(ActionRunOptions& options, const MaintenanceEnv& env) {
  std::vector<std::string> paths;
  // Without a home the list stays empty: nothing is measured or removed, but the qlmanage resets
  // still run in an execution.
  if (env.home)
    for (const char* relative :
         {"Library/Caches/com.apple.QuickLook.thumbnailcache",
          "Library/Caches/com.apple.iconservices.store", "Library/Caches/com.apple.iconservices"})
      paths.push_back(path_join(*env.home, relative));
  std::uint64_t cache_bytes = 0;
  // Measured before any removal, since afterwards there would be nothing left to size. The figure
  // is therefore what was found, not what was freed; compare it with removedCount.
  for (const auto& path : paths)
    if (path_exists(path)) cache_bytes += path_size(path, kCacheSizeCap);
  if (options.dry_run)
    return ActionOutcome::would_apply("将刷新 QuickLook thumbnails 与 icon services cache")
        .with_metric("cacheBytes", cache_bytes);
  // The results of both resets are dropped, so a failing qlmanage does not change the outcome.
  run_for_effect(env.runner, "qlmanage", {"-r", "cache"});
  run_for_effect(env.runner, "qlmanage", {"-r"});
  const PathsRemoved removed = remove_paths(env, paths);
  return unless_failed(removed,
                       ActionOutcome::applied("QuickLook 与 icon services cache 已刷新，清理 " +
                                              std::to_string(removed.count) + " 项")
                           .with_metric("cacheBytes", cache_bytes)
                           .with_metric("removedCount", removed.count));
}

ActionOutcome launch_services_rebuild(ActionRunOptions& options, const MaintenanceEnv& env) {
  // Points into env.paths, so no copy is made; it stays valid because `env` outlives the call. The
  // first existing candidate wins, and null after the loop means there was none.
  const std::string* program = nullptr;
  for (const auto& candidate : env.paths.lsregister)
    if (path_exists(candidate)) {
      program = &candidate;
      break;
    }
  if (!program) return ActionOutcome::warning("lsregister not found");
  if (options.dry_run) return ActionOutcome::would_apply("将重建 LaunchServices 数据库");
  // The result of this step is not looked at; only the rebuild below decides the outcome.
  run_for_effect(env.runner, *program, {"-gc"});
  // The second command runs only if the first fails. It leaves out the system domain, so a rebuild
  // limited to the local and user domains still counts as applied.
  if (run_succeeds(env.runner, *program,
                   {"-r", "-f", "-domain", "local", "-domain", "user", "-domain", "system"}) ||
      run_succeeds(env.runner, *program, {"-r", "-f", "-domain", "local", "-domain", "user"}))
    return ActionOutcome::applied("LaunchServices 已修复，文件关联已刷新");
  return ActionOutcome::warning("LaunchServices 重建失败");
}

ActionOutcome font_cache_rebuild(ActionRunOptions& options, const MaintenanceEnv& env) {
  auto browsers = running_processes(
      env.runner, {"Firefox", "Safari", "Google Chrome", "Chromium", "Brave Browser",
                   "Microsoft Edge", "Arc", "Opera", "Vivaldi", "Zen Browser", "Helium"});
  // Tested before the dry-run answer, so a preview names the running browsers too instead of
  // promising a rebuild that an execution would refuse.
  if (!browsers.empty())
    return ActionOutcome::warning("浏览器仍在运行，跳过字体缓存重建: " + joined_names(browsers));
  if (options.dry_run) return ActionOutcome::would_apply("将清理字体数据库，系统会自动重建");
  if (run_privileged(env.runner, "atsutil", {"databases", "-remove"}))
    return ActionOutcome::applied("Font cache 已清理，系统会自动重建");
  return ActionOutcome::warning("字体缓存清理失败");
}

ActionOutcome dock_refresh(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!env.home) return ActionOutcome::skipped(kNoHomeFolder);
  std::vector<std::string> databases;
  std::string folder = path_join(*env.home, "Library/Application Support/Dock");
  // A missing folder simply gives a count of 0; an execution still restarts the Dock.
  if (path_exists(folder))
    for (auto& entry : walk_entries(folder))
      if (has_extension(entry, "db")) databases.push_back(std::move(entry));
  // The fixed-width type is needed: size_t may be a different unsigned type, which would make
  // with_metric ambiguous. It is also the number found, so it can exceed removedCount when a
  // removal does not succeed.
  const std::uint64_t count = databases.size();
  if (options.dry_run)
    return ActionOutcome::would_apply("将刷新 Dock 并清理 " + std::to_string(count) + " 个 Dock DB")
        .with_metric("databaseCount", count);
  const PathsRemoved removed = remove_paths(env, databases);
  // The databases go first, so that the Dock, which the system starts again after killall, does
  // not open the old ones. This runs whatever the removals gave.
  run_for_effect(env.runner, "killall", {"Dock"});
  return unless_failed(removed, ActionOutcome::applied("Dock 已刷新")
                                    .with_metric("databaseCount", count)
                                    .with_metric("removedCount", removed.count));
}

ActionOutcome memory_pressure_relief(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!command_exists(env.runner, "memory_pressure"))
    return ActionOutcome::skipped("memory_pressure unavailable");
  // Low pressure ends the action here, so every later return can report pressureHigh as true.
  if (!memory_pressure_high(run_capture_text(env.runner, "memory_pressure", {"-Q"})))
    return ActionOutcome::already_optimal("Memory pressure already optimal")
        .with_metric("pressureHigh", false);
  if (options.dry_run)
    return ActionOutcome::would_apply("内存压力较高，将释放 inactive memory")
        .with_metric("pressureHigh", true);
  auto outcome = run_privileged(env.runner, "purge", {})
                     ? ActionOutcome::applied("Inactive memory 已释放")
                     : ActionOutcome::warning("释放 inactive memory 失败");
  // The figure records the pressure measured before the purge; it is not measured again
  // afterwards.
  return std::move(outcome).with_metric("pressureHigh", true);
}

ActionOutcome periodic_maintenance(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!command_exists(env.runner, "periodic"))
    return ActionOutcome::skipped("Periodic maintenance skipped (not available)");
  // The age is none when the log is missing or its time lies in the future. Both then become 8
  // days, which is stale and is also what ageDays reports. A log 6 days old is current, one 7 days
  // old is stale.
  const std::uint64_t age =
      file_age_days(periodic_log(env), env.clock.system_now()).value_or(kUnknownPeriodicAge);
  if (age < kStalePeriodicDays)
    return ActionOutcome::already_optimal("Periodic maintenance already current (" +
                                          std::to_string(age) + "d ago)")
        .with_metric("ageDays", age);
  if (options.dry_run)
    return ActionOutcome::would_apply(
               "Periodic maintenance is stale; daily/weekly/monthly scripts would run")
        .with_metric("ageDays", age);
  auto outcome = run_privileged(env.runner, "periodic", {"daily", "weekly", "monthly"})
                     ? ActionOutcome::applied("Periodic maintenance triggered")
                     : ActionOutcome::warning("Periodic maintenance failed");
  return std::move(outcome).with_metric("ageDays", age);
}

ActionOutcome disk_verify(ActionRunOptions& options, const MaintenanceEnv& env) {
  // Comes before the dry-run test, so with the option off the text tells how to enable the check
  // in either mode.
  if (!options.enable_disk_verify)
    return ActionOutcome::skipped("Disk verify skipped (set enableDiskVerify to enable)");
  // Unlike the other actions, a dry run is reported as skipped rather than wouldApply: verifying
  // changes nothing that a preview could announce.
  if (options.dry_run) return ActionOutcome::skipped("Disk verify skipped in dry-run");
  auto output = run_capture(env.runner, "diskutil", {"verifyVolume", "/"});
  // A check that never ran has verified nothing.
  if (!output) return ActionOutcome::warning("Disk verify could not run");
  switch (classify_disk_verify(*output)) {
    case DiskVerifyVerdict::VerifiedOk:
      return ActionOutcome::already_optimal("Disk filesystem verified OK");
    case DiskVerifyVerdict::IssuesDetected:
      return ActionOutcome::warning("Disk issues detected; run sudo diskutil repairVolume /");
    case DiskVerifyVerdict::Complete:
      // Leaves for the return after the switch: same status as VerifiedOk, but the text claims
      // only that the check finished.
      break;
  }
  return ActionOutcome::already_optimal("Disk verify complete");
}

}  // namespace pt
