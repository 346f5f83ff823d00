#pragma once
// Finders of broken files in the user's Library: preference lists and shared file
// lists that fail `plutil -lint`, and launch agents whose program is gone.
#include <optional>
#include <string>
#include <vector>

#include "system_optimization/action_environment.hpp"

namespace pt {

// Property lists in `folder` (its listing, or with `recursive` its whole tree) that
// fail the lint. Apple's own files (names starting "com.apple." or
// ".GlobalPreferences", and "loginwindow.plist") are never tested.
std::vector<std::string> find_broken_plists(const MaintenanceEnv& env, const std::string& folder,
                                            bool recursive);
// ".sfl2" and ".sfl3" files below `folder` that fail the lint, except anything whose
// path holds "ApplicationRecentDocuments".
std::vector<std::string> find_broken_shared_file_lists(const MaintenanceEnv& env,
                                                       const std::string& folder);
// Launch agent lists in `folder` naming an absolute program path that does not exist.
std::vector<std::string> find_broken_launch_agents(const MaintenanceEnv& env,
                                                   const std::string& folder);

// `PlistBuddy -c "Print <key path>" <plist>` (the fixed location when the bare name
// cannot start); the output when not empty.
std::optional<std::string> read_plist_value(const MaintenanceEnv& env, const std::string& plist,
                                            const std::string& key_path);

}  // namespace pt
