/*
 * Decides whether a path or an application is excluded by the user's preferences. is_item_excluded
 * tries the path first and looks at the application name only when no path entry matched.
 */
#include "lib/exclusions.hpp"

#include "lib/prefs.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Trimmed, every trailing ".app" (small letters) removed, lower-cased.
std::string app_name_key(const std::string& name) {
  // The suffix is tested before lower-casing, so "Mail.app" becomes "mail" but "Mail.APP" becomes
  // "mail.app".
  std::string t = trim_white_space(name);
  while (t.size() >= 4 && t.compare(t.size() - 4, 4, ".app") == 0) t.resize(t.size() - 4);
  return unicode_lower(t);
}

}  // namespace

bool path_in_excluded_paths(const std::string& path, const std::vector<std::string>& entries) {
  // Resolved once per call, not once per entry.
  auto canonical = canonical_path(path);
  for (const auto& raw : entries) {
    std::string entry = trim_white_space(raw);
    if (entry.empty()) continue;
    entry = expand_tilde(entry);
    if (path_equal_or_under(path, entry)) return true;
    // Lets an entry naming the real folder match an item reached through a link.
    if (canonical && path_equal_or_under(*canonical, entry)) return true;
  }
  return false;
}

bool app_in_excluded_apps(const std::string& name, const std::optional<std::string>& second_name,
                          const std::vector<std::string>& entries) {
  if (entries.empty()) return false;
  std::string first = app_name_key(name);
  std::string second = second_name ? unicode_lower(trim_white_space(*second_name)) : "";
  for (const auto& raw : entries) {
    std::string entry = app_name_key(raw);
    // An empty key, as from a blank entry or just ".app", would be found in every name and exclude
    // all applications.
    if (entry.empty()) continue;
    if (entry == first) return true;
    if (!second.empty() && second.find(entry) != std::string::npos) return true;
    // Containment runs one way: the entry "code" matches the application "Xcode", but the entry
    // "xcode" does not match "Code".
    if (!first.empty() && first.find(entry) != std::string::npos) return true;
  }
  return false;
}

bool is_item_excluded(const std::string& item_path, const std::optional<std::string>& item_app,
                      const Prefs& prefs) {
  // Expanded here because path_in_excluded_paths expands "~" only in the entries, not in the path
  // it is given.
  if (path_in_excluded_paths(expand_tilde(item_path), prefs.excludedPaths)) return true;
  if (!item_app) return false;
  return app_in_excluded_apps(*item_app, std::nullopt, prefs.excludedApps);
}

}  // namespace pt
