#include "system_optimization/broken_file_finders.hpp"

#include "system_optimization/action_files.hpp"
#include "system_optimization/program_runs.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Only a file that the lint could read and refused is broken: an unreadable file, a
// folder or a link under a list's name is somebody else's business, and a lint that
// could not start or was killed proves nothing.
bool fails_lint(const MaintenanceEnv& env, const std::string& path) {
  if (!readable_regular_file(path)) return false;
  auto status = run_exit_status(env.runner, "plutil", {"-lint", path});
  return status && *status != 0;
}

bool apple_owned_preference(const std::string& path) {
  std::string name = path_file_name(path);
  if (!is_valid_utf8(name)) name.clear();
  return name.starts_with("com.apple.") || name.starts_with(".GlobalPreferences") ||
         name == "loginwindow.plist";
}

}  // namespace

std::vector<std::string> find_broken_plists(const MaintenanceEnv& env, const std::string& folder,
                                            bool recursive) {
  std::vector<std::string> broken;
  if (!path_exists(folder)) return broken;
  for (auto& entry : recursive ? walk_entries(folder) : listing_entries(folder)) {
    if (!has_extension(entry, "plist") || apple_owned_preference(entry)) continue;
    if (fails_lint(env, entry)) broken.push_back(std::move(entry));
  }
  return broken;
}

std::vector<std::string> find_broken_shared_file_lists(const MaintenanceEnv& env,
                                                       const std::string& folder) {
  std::vector<std::string> broken;
  for (auto& entry : walk_entries(folder)) {
    std::string text = lossy_utf8(entry);
    if (!text.ends_with(".sfl2") && !text.ends_with(".sfl3")) continue;
    if (text.find("ApplicationRecentDocuments") != std::string::npos) continue;
    if (fails_lint(env, entry)) broken.push_back(std::move(entry));
  }
  return broken;
}

std::vector<std::string> find_broken_launch_agents(const MaintenanceEnv& env,
                                                   const std::string& folder) {
  std::vector<std::string> broken;
  for (auto& entry : listing_entries(folder)) {
    if (!has_extension(entry, "plist")) continue;
    auto program = read_plist_value(env, entry, ":ProgramArguments:0");
    if (!program) program = read_plist_value(env, entry, ":Program");
    // launchd looks a bare name up on its own search path, so only an absolute path
    // that does not exist shows the program is gone.
    if (!program || !program->starts_with("/")) continue;
    if (!path_exists(*program)) broken.push_back(std::move(entry));
  }
  return broken;
}

std::optional<std::string> read_plist_value(const MaintenanceEnv& env, const std::string& plist,
                                            const std::string& key_path) {
  const Args args{"-c", "Print " + key_path, plist};
  auto output = run_capture(env.runner, "PlistBuddy", args);
  if (!output) output = run_capture(env.runner, env.paths.plist_buddy, args);
  if (!output || output->empty()) return std::nullopt;
  return output;
}

}  // namespace pt
