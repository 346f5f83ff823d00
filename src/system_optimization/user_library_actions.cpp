/*
 * Checks and repairs things in the user's home folder and settings: old saved states, damaged
 * preference and list files, .DS_Store settings, launch agents and folder permissions; login items
 * are only reported on. The repairing actions follow one path: collect findings, return early when
 * there are none, return a preview in a dry run, and only then change anything. Collecting also
 * happens in a dry run, so code placed before that return must only read. Actions that delete
 * files hand their list to remove_paths and pass its result through unless_failed.
 */
#include "system_optimization/user_library_actions.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>

#include "system_optimization/action_files.hpp"
#include "system_optimization/broken_file_finders.hpp"
#include "system_optimization/maintenance_removal.hpp"
#include "system_optimization/program_output_checks.hpp"
#include "system_optimization/program_runs.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kSavedStateAgeDays = 30;
// Handed to path_size anew for each candidate, so it is not a budget shared by all of them.
constexpr std::uint64_t kSavedStateSizeCap = 10000;
// The size of this array drives the loops and the "all enabled" test in prevent_network_dsstore,
// so a key added here is read, counted and written without further changes.
constexpr std::array<const char*, 2> kDsStoreKeys{"DSDontWriteNetworkStores",
                                                  "DSDontWriteUSBStores"};

// True when a line of the search output is a path that exists.
bool search_finds_existing(const MaintenanceEnv& env, const std::string& file_name) {
  // The file name sits between single quotes in the query. login_item_names has already dropped
  // names holding such a quote, so a name cannot end the literal early. A search that gives no
  // reading yields empty text and thus false.
  std::string output =
      run_capture_text(env.runner, "mdfind", {"kMDItemFSName == '" + file_name + "'"});
  std::string_view rest = output;
  while (!rest.empty()) {
    auto end = rest.find('\n');
    std::string line(rest.substr(0, end));
    // The search index can still list a file that is gone, so a line counts only when its path
    // exists now.
    if (!line.empty() && path_exists(line)) return true;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return false;
}

// Tries the file names from login_item_app_names in order and stops at the first hit, so a login
// item costs one to three searches.
bool login_item_found(const MaintenanceEnv& env, const std::string& name) {
  for (const auto& file_name : login_item_app_names(name))
    if (search_finds_existing(env, file_name)) return true;
  return false;
}

bool home_owner_differs(const MaintenanceEnv& env, const std::string& home) {
  std::string owner = run_capture_text(env.runner, "stat", {"-f", "%Su", home});
  // No owner reading is not taken as a problem; otherwise a failed stat alone would lead to a
  // permission reset.
  if (owner.empty()) return false;
  auto user = env.environment("USER");
  // An unset USER counts as a difference. So does one that is not valid UTF-8: the owner text has
  // been through UTF-8 cleaning and could not be compared with it faithfully.
  return !user || !is_valid_utf8(*user) || *user != owner;
}

// Looks at the home folder, Library and Library/Preferences. A folder that does not exist is
// passed over, so only an existing one that refuses writing counts.
bool folder_not_writable(const std::string& home) {
  for (const std::string& folder :
       {home, path_join(home, "Library"), path_join(home, "Library/Preferences")})
    if (path_exists(folder) && ::access(folder.c_str(), W_OK) != 0) return true;
  return false;
}

}  // namespace

ActionOutcome saved_state_cleanup(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!env.home) return ActionOutcome::skipped(kNoHomeFolder);
  constexpr const char* kOptimal = "App saved states already optimal";
  std::string folder = path_join(*env.home, "Library/Saved Application State");
  std::vector<std::string> candidates;
  if (path_exists(folder)) {
    // Read once, so that all entries are measured against the same moment.
    const auto now = env.clock.system_now();
    for (auto& entry : walk_entries(folder)) {
      if (!has_extension(entry, "savedState")) continue;
      // An entry whose age cannot be read is left alone. The limit itself is still kept: an age of
      // 30 stays, 31 becomes a candidate.
      if (auto age = file_age_days(entry, now); age && *age > kSavedStateAgeDays)
        candidates.push_back(std::move(entry));
    }
  }
  if (candidates.empty())
    return ActionOutcome::already_optimal(kOptimal).with_metric("candidateCount", std::uint64_t{0});
  const std::uint64_t count = candidates.size();
  std::uint64_t bytes = 0;
  // Sizes are added up before anything is removed, because afterwards there is nothing left to
  // measure; the preview and the execution thus report the same kind of figure.
  for (const auto& candidate : candidates) bytes += path_size(candidate, kSavedStateSizeCap);
  if (options.dry_run)
    return ActionOutcome::would_apply("将清理 " + std::to_string(count) +
                                      " 个 30 天以上 savedState")
        .with_metric("candidateBytes", bytes)
        .with_metric("candidateCount", count);
  // candidateCount keeps what was found and removedCount what remove_paths reports, so a gap
  // between the two shows in the task.
  const PathsRemoved removed = remove_paths(env, candidates);
  return unless_failed(removed, ActionOutcome::applied("已清理 " + std::to_string(removed.count) +
                                                       " 个旧 App savedState")
                                    .with_metric("candidateBytes", bytes)
                                    .with_metric("candidateCount", count)
                                    .with_metric("removedCount", removed.count));
}

ActionOutcome fix_broken_configs(ActionRunOptions& options, const MaintenanceEnv& env) {
  std::vector<std::string> broken;
  if (env.home) {
    // Without a home folder the list stays empty and the row ends as already optimal, not as
    // skipped. The two folders are searched separately, with a different last argument, and their
    // findings are joined so that one count and one removal cover both.
    broken = find_broken_plists(env, path_join(*env.home, "Library/Preferences"), false);
    auto by_host =
        find_broken_plists(env, path_join(*env.home, "Library/Preferences/ByHost"), true);
    broken.insert(broken.end(), by_host.begin(), by_host.end());
  }
  const std::uint64_t count = broken.size();
  if (count == 0)
    return ActionOutcome::already_optimal("All preference files valid")
        .with_metric("brokenCount", count);
  if (options.dry_run)
    return ActionOutcome::would_apply("将修复 " + std::to_string(count) + " 个损坏偏好文件")
        .with_metric("brokenCount", count);
  // The repair consists of removing the damaged files; nothing is written in their place here.
  const PathsRemoved removed = remove_paths(env, broken);
  return unless_failed(
      removed, ActionOutcome::applied("已修复 " + std::to_string(removed.count) + " 个损坏偏好文件")
                   .with_metric("brokenCount", count)
                   .with_metric("removedCount", removed.count));
}

ActionOutcome prevent_network_dsstore(ActionRunOptions& options, const MaintenanceEnv& env) {
  // Holds the state before any write, and the decisions below rest on it. A key that was never set
  // gives no "1" and so counts as off.
  std::array<bool, kDsStoreKeys.size()> enabled{};
  for (std::size_t i = 0; i < kDsStoreKeys.size(); ++i)
    enabled[i] = defaults_flag_enabled(run_capture_text(
        env.runner, "defaults", {"read", "com.apple.desktopservices", kDsStoreKeys[i]}));
  const auto enabled_count =
      static_cast<std::uint64_t>(std::count(enabled.begin(), enabled.end(), true));
  if (enabled_count == kDsStoreKeys.size())
    return ActionOutcome::already_optimal(
        ".DS_Store prevention already enabled on network & USB volumes");
  // The preview counts only the keys that are off: with one of the two already on, changedCount is
  // 1.
  if (options.dry_run)
    return ActionOutcome::would_apply(
               ".DS_Store prevention will be enabled on network & USB volumes")
        .with_metric("changedCount", std::uint64_t{kDsStoreKeys.size()} - enabled_count);
  // Counts accepted writes, including those to a key that was already on. If the first key was on
  // and its write is refused, while the second was off and is written, this ends at 1 and all_on
  // stays true.
  std::uint64_t changed = 0;
  bool all_on = true;
  for (std::size_t i = 0; i < kDsStoreKeys.size(); ++i) {
    bool written =
        run_succeeds(env.runner, "defaults",
                     {"write", "com.apple.desktopservices", kDsStoreKeys[i], "-bool", "true"});
    if (written) ++changed;
    // A key that was on before stays on even when writing it again is refused.
    if (!written && !enabled[i]) all_on = false;
  }
  auto outcome =
      all_on ? ActionOutcome::applied(".DS_Store prevention enabled on network & USB volumes")
             : ActionOutcome::warning(".DS_Store prevention could not be enabled");
  // The warning carries the count as well, so a half success remains visible: two keys that were
  // off and one accepted write give a warning with 1.
  return std::move(outcome).with_metric("changedCount", changed);
}

ActionOutcome shared_file_list_repair(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!env.home) return ActionOutcome::skipped(kNoHomeFolder);
  std::string folder = path_join(*env.home, "Library/Application Support/com.apple.sharedfilelist");
  // A missing folder is skipped here, whereas launch_agents_cleanup reports a missing folder as
  // healthy.
  if (!path_exists(folder)) return ActionOutcome::skipped("Shared file lists directory not found");
  auto broken = find_broken_shared_file_lists(env, folder);
  const std::uint64_t count = broken.size();
  if (count == 0)
    return ActionOutcome::already_optimal("Shared file lists all healthy")
        .with_metric("brokenCount", count);
  if (options.dry_run)
    return ActionOutcome::would_apply("将修复 " + std::to_string(count) +
                                      " 个损坏 shared file list")
        .with_metric("brokenCount", count);
  // As with the preferences, repairing means removing the damaged lists; removedCount comes from
  // the removal and brokenCount from the search.
  const PathsRemoved removed = remove_paths(env, broken);
  return unless_failed(removed, ActionOutcome::applied("已修复 " + std::to_string(removed.count) +
                                                       " 个损坏 shared file list")
                                    .with_metric("brokenCount", count)
                                    .with_metric("removedCount", removed.count));
}

// Ignores the options because it only reads: a dry run and an execution do the same work and give
// the same kind of result.
ActionOutcome login_items_audit(ActionRunOptions&, const MaintenanceEnv& env) {
  std::string output = run_capture_text(
      env.runner, "osascript",
      {"-e", "tell application \"System Events\" to get the name of every login item"});
  // run_capture_text also gives empty text when there is no reading, so that case ends here too,
  // with nothing checked.
  if (output.empty())
    return ActionOutcome::already_optimal("No login items found")
        .with_metric("checkedCount", std::uint64_t{0});
  std::uint64_t checked = 0, broken = 0;
  for (const auto& name : login_item_names(output)) {
    ++checked;
    // An item is broken when none of its possible app file names leads to an existing path.
    // checked counts only the names that login_item_names let through.
    if (!login_item_found(env, name)) ++broken;
  }
  if (broken == 0)
    return ActionOutcome::already_optimal("Login items all healthy (" + std::to_string(checked) +
                                          " checked)")
        .with_metric("brokenCount", broken)
        .with_metric("checkedCount", checked);
  // The items are left in place and the user is sent to System Settings, so even an execution ends
  // in a warning here.
  return ActionOutcome::warning(std::to_string(broken) +
                                " broken login item(s); remove via System Settings")
      .with_metric("brokenCount", broken)
      .with_metric("checkedCount", checked);
}

ActionOutcome launch_agents_cleanup(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (!env.home) return ActionOutcome::skipped(kNoHomeFolder);
  constexpr const char* kHealthy = "Launch Agents all healthy";
  std::string folder = path_join(*env.home, "Library/LaunchAgents");
  // A folder that does not exist holds no broken agent, so this is a healthy result with a count
  // of zero.
  if (!path_exists(folder))
    return ActionOutcome::already_optimal(kHealthy).with_metric("brokenCount", std::uint64_t{0});
  auto broken = find_broken_launch_agents(env, folder);
  const std::uint64_t count = broken.size();
  if (count == 0) return ActionOutcome::already_optimal(kHealthy).with_metric("brokenCount", count);
  if (options.dry_run)
    return ActionOutcome::would_apply("将清理 " + std::to_string(count) + " 个 broken LaunchAgent")
        .with_metric("brokenCount", count);
  // Unloading comes before the removal because launchctl is given the path of the agent's file and
  // needs it to be there. Its result is ignored, so an agent that was not loaded is still removed.
  for (const auto& agent : broken) run_for_effect(env.runner, "launchctl", {"unload", agent});
  const PathsRemoved removed = remove_paths(env, broken);
  return unless_failed(removed, ActionOutcome::applied("已清理 " + std::to_string(removed.count) +
                                                       " 个 broken LaunchAgent")
                                    .with_metric("brokenCount", count)
                                    .with_metric("removedCount", removed.count));
}

ActionOutcome disk_permissions_repair(ActionRunOptions& options, const MaintenanceEnv& env) {
  constexpr const char* kOptimal = "User directory permissions already optimal";
  if (!env.home) return ActionOutcome::already_optimal(kOptimal);
  // The folders are tested only when the owner matches, since one problem is enough to call for
  // the reset.
  const bool problem = home_owner_differs(env, *env.home) || folder_not_writable(*env.home);
  if (!problem) return ActionOutcome::already_optimal(kOptimal);
  if (options.dry_run)
    return ActionOutcome::would_apply(
        "检测到用户目录权限异常，将运行 diskutil resetUserPermissions");
  constexpr const char* kFailed = "用户目录权限修复失败";
  // Anything but a plain number must never reach a privileged command line.
  auto uid = numeric_user_id(run_capture_text(env.runner, "id", {"-u"}));
  // Without a usable id the action stops before any privileged program is started.
  if (!uid) return ActionOutcome::warning(kFailed);
  // With id 501 the line becomes sudo -n diskutil resetUserPermissions / 501. If sudo would need a
  // password, it fails at once and the warning below is returned.
  if (run_privileged(env.runner, "diskutil", {"resetUserPermissions", "/", *uid}))
    return ActionOutcome::applied("User directory permissions repaired");
  return ActionOutcome::warning(kFailed);
}

}  // namespace pt
