/*
 * Answers questions about paths for the uninstaller, partly from the text and partly from the file
 * system. is_allowed_app_bundle_path builds on is_app_bundle and compares canonical forms, while
 * is_user_data_path compares the text as given. No state is kept between calls.
 */
#include "apps/path_guards.hpp"

#include <sys/stat.h>

#include <set>

#include "apps/app_folders.hpp"
#include "apps/apps_home.hpp"
#include "lib/exclusions.hpp"
#include "lib/prefs.hpp"
#include "removal/system_folders.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/path_parts.hpp"
#include "util/text.hpp"

namespace pt {

bool is_app_bundle(const std::string& path) {
  // Past a NUL, stat and the extension test would judge different paths.
  if (path.find('\0') != std::string::npos) return false;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  auto ext = path_extension(path);
  return ext && is_valid_utf8(*ext) && ascii_lower(*ext) == "app";
}

bool is_excluded_by_prefs(const std::string& path, const Prefs& prefs) {
  return path_in_excluded_paths(path, excluded_and_whitelisted(prefs));
}

std::vector<std::string> excluded_and_whitelisted(const Prefs& prefs) {
  std::vector<std::string> entries = prefs.excludedPaths;
  entries.insert(entries.end(), prefs.cleanWhitelistPaths.begin(), prefs.cleanWhitelistPaths.end());
  return entries;
}

bool is_protected_system_path(const SystemRoots& roots, std::string_view path) {
  return is_system_folder_path(path, roots);
}

bool is_allowed_app_bundle_path(const SystemRoots& roots, const std::string& path) {
  if (!is_app_bundle(path)) return false;
  auto canonical = canonical_path(path);
  if (!canonical) return false;
  std::string system = roots.resolve("/System");
  // When /System cannot be resolved, its written form is compared instead, so the test below still
  // has something to work with.
  std::string system_canonical = canonical_path(system).value_or(system);
  // Both sides are canonical, so a link in an allowed folder is judged by where it leads. The
  // /System exception applies only to folders outside the home.
  for (const auto& folder : allowed_app_folders(roots))
    if (path_equal_or_under(*canonical, folder.canonical) &&
        (folder.in_home || !path_equal_or_under(*canonical, system_canonical)))
      return true;
  return false;
}

bool is_user_data_path(std::string_view path) {
  auto home = apps_home_dir();
  if (!home) return false;
  for (const char* folder : {"Library", ".config", ".local"})
    if (path_equal_or_under(path, path_join(*home, folder))) return true;
  return false;
}

std::vector<std::string> dedupe_paths(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& path : paths)
    if (seen.insert(lossy_utf8(path)).second) out.push_back(path);
  return out;
}

}  // namespace pt
