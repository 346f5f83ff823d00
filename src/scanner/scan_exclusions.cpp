/*
 * Prepares the exclusion lists of a scan and tests paths and app names against them. The tests
 * compare with the lists as given, so the lists must be normalised first, as
 * `make_scan_exclusions` does.
 */
#include "scanner/scan_exclusions.hpp"

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {

ScanExclusions make_scan_exclusions(const ScanOptions& options) {
  ScanExclusions out;
  if (options.excluded_paths) {
    for (const auto& entry : *options.excluded_paths) {
      std::string trimmed = trim_white_space(entry);
      if (trimmed.empty()) continue;
      out.excluded_paths.push_back(expand_tilde(trimmed));
    }
  }
  if (options.excluded_apps) out.excluded_app_names = normalized_app_names(*options.excluded_apps);
  return out;
}

std::vector<std::string> normalized_app_names(const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const auto& n : names) {
    std::string v = unicode_lower(trim_white_space(n));
    // An empty name would be found inside every app name and so exclude them all.
    if (!v.empty()) out.push_back(std::move(v));
  }
  return out;
}

bool is_path_excluded(const std::vector<std::string>& excluded, std::string_view path) {
  for (const auto& e : excluded)
    if (path_equal_or_under(path, e)) return true;
  return false;
}

bool is_app_excluded(const std::vector<std::string>& names, std::string_view name,
                     std::string_view second) {
  if (names.empty()) return false;
  // Trimming comes first so that "Mail.app " still ends in ".app" and becomes "mail".
  std::string a = trim_white_space(name);
  while (a.size() >= 4 && a.compare(a.size() - 4, 4, ".app") == 0) a.resize(a.size() - 4);
  a = unicode_lower(a);
  std::string b = unicode_lower(trim_white_space(second));
  for (const auto& n : names) {
    if (n == a || n == b) return true;
    // Containment works one way only: a listed "mail" excludes "mailmate", but a listed "mailmate"
    // does not exclude "mail".
    if (!b.empty() && b.find(n) != std::string::npos) return true;
    if (!a.empty() && a.find(n) != std::string::npos) return true;
  }
  return false;
}

}  // namespace pt
