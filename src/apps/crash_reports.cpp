/*
 * Finds the reports of one application by file name alone, without opening them. report_name picks
 * the prefix from the property list or the display name, and find_crash_reports keeps the direct
 * entries that carry it and a report extension. A missing folder or a too short name gives an
 * empty list.
 */
#include "apps/crash_reports.hpp"

#include <sys/stat.h>

#include "apps/bundle_reader.hpp"
#include "apps/shallow_walk.hpp"
#include "util/path_parts.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

bool is_folder(const std::string& path) {
  // c_str() ends at the first NUL, so stat would otherwise test a shorter path.
  if (path.find('\0') != std::string::npos) return false;
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string report_name(const PlistReader& plist, const AppBundleInfo& app) {
  if (auto dict = read_bundle_plist(plist, app.path)) {
    if (const PlistValue* exec = dict->find("CFBundleExecutable")) {
      std::optional<std::string> text;
      if (exec->text()) text = *exec->text();
      auto cleaned = clean_plist_text(text);
      if (cleaned && cleaned->size() >= 3) return *cleaned;
    }
  }
  std::string name;
  for (char c : app.displayName)
    if (c != ' ') name += c;
  return name;
}

}  // namespace

std::vector<std::string> find_crash_reports(const PlistReader& plist, const AppBundleInfo& app,
                                            const std::optional<std::string>& folder) {
  std::vector<std::string> out;
  if (!folder || !is_folder(*folder)) return out;
  std::string name = report_name(plist, app);
  if (name.size() < 3) return out;
  for (const auto& entry : walk_shallow(*folder, 1, 1)) {
    if (!is_valid_utf8(entry.name)) continue;
    bool prefixed = false;
    // For "Tool", "Tool-1.ips" matches but "Toolbox-1.ips" does not, since a separator must follow
    // the name directly.
    for (char sep : {'.', '_', '-'})
      if (entry.name.starts_with(name + sep)) prefixed = true;
    if (!prefixed) continue;
    auto ext = path_extension(entry.name);
    if (ext && (*ext == "crash" || *ext == "spin" || *ext == "diag" || *ext == "ips"))
      out.push_back(entry.path);
  }
  return out;
}

}  // namespace pt
