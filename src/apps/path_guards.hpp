#pragma once
// The guards the uninstaller judges paths with: the check of a path text from the
// page, the application-bundle test, the preference exclusions, the three location
// classes and the de-duplication of path lists. Fixed system locations come from
// `SystemRoots`; the home folder from apps_home_dir().
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_roots.hpp"
#include "removal/user_path_text.hpp"
#include "util/canonical_path.hpp"

namespace pt {

struct Prefs;

// A folder (links followed) whose extension is "app" in any ASCII case.
bool is_app_bundle(const std::string& path);

// An entry of the preferences' excluded paths or the clean whitelist (trimmed, "~"
// expanded) equals or contains `path` or its canonical form (path_in_excluded_paths).
bool is_excluded_by_prefs(const std::string& path, const Prefs& prefs);
// The excluded paths followed by the clean whitelist, as the removal-time tests take them.
std::vector<std::string> excluded_and_whitelisted(const Prefs& prefs);

// In one of the system folders (removal/system_folders), as written or as the
// system roots place it.
bool is_protected_system_path(const SystemRoots& roots, std::string_view path);
// An application bundle whose canonical form lies in one of the allowed applications
// folders (allowed_app_folders; in /Applications, not in /System).
bool is_allowed_app_bundle_path(const SystemRoots& roots, const std::string& path);
// Under the home folder's Library, .config or .local.
bool is_user_data_path(std::string_view path);

// The first path of each path text; order kept.
std::vector<std::string> dedupe_paths(const std::vector<std::string>& paths);

}  // namespace pt
