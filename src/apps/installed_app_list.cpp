/*
 * Builds the rows of installed applications and their JSON form. list_installed_apps has
 * list_apps_in_dir append to one vector folder by folder, then drops repeated paths and sorts what
 * is left. Each row joins the bundle's facts with its measured size and the data locations found
 * for it. env.plist has to be set, since it is dereferenced for each accepted entry.
 */
#include "apps/installed_app_list.hpp"

#include <algorithm>
#include <set>

#include "apps/app_data_paths.hpp"
#include "apps/app_folders.hpp"
#include "apps/app_icon.hpp"
#include "apps/bundle_reader.hpp"
#include "apps/path_guards.hpp"
#include "apps/shallow_walk.hpp"
#include "apps/uninstall_plan.hpp"
#include "lib/exclusions.hpp"
#include "lib/prefs.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kBundleSizeCap = 80000;
constexpr std::uint64_t kDataSizeCap = 30000;

}  // namespace

void list_apps_in_dir(const UninstallEnv& env, const std::string& folder, const std::string& source,
                      const std::vector<std::string>& excluded_apps,
                      std::vector<InstalledApp>& out) {
  for (const auto& entry : list_folder(folder)) {
    // The rows are what the uninstaller accepts: a bundle there that leads elsewhere
    // through a link is not one of them.
    if (!check_uninstall_app_path(env.roots, entry)) continue;
    AppBundleInfo info = app_bundle_info(*env.plist, entry);
    InstalledApp row;
    // Only the row gets the converted text. Checks and sizes use the entry's own bytes, because a
    // converted name may no longer match the one on disk.
    row.path = lossy_utf8(entry);
    row.display_name = info.displayName;
    row.bundle_id = info.bundleId;
    row.version = info.version;
    row.icon_data_url = app_icon_data_url(env, info);
    row.bundle_size_bytes = path_size(entry, kBundleSizeCap);
    // An excluded application still gets its row, but with no data locations and zero data bytes,
    // so its total equals the bundle size.
    if (!app_in_excluded_apps(info.displayName, info.bundleId, excluded_apps))
      for (const auto& data : find_app_data_paths(env.roots, info.bundleId, info.displayName)) {
        UninstallItem item{
            lossy_utf8(data), "关联数据",   "data",      path_size(data, kDataSizeCap),
            Safety::careful,  std::nullopt, std::nullopt};
        // A sum too large for the type stays at the maximum instead of wrapping round to a small
        // size.
        row.data_bytes = saturating_add(row.data_bytes, item.size_bytes);
        row.data_paths.push_back(std::move(item));
      }
    row.size_bytes = saturating_add(row.bundle_size_bytes, row.data_bytes);
    row.source = source;
    out.push_back(std::move(row));
  }
}

std::vector<InstalledApp> list_installed_apps(const UninstallEnv& env, const Prefs& prefs) {
  std::vector<InstalledApp> found;
  for (const auto& folder : allowed_app_folders(env.roots))
    list_apps_in_dir(env, folder.path, folder.in_home ? kUserAppsSource : kSystemAppsSource,
                     prefs.excludedApps, found);
  std::vector<InstalledApp> rows;
  std::set<std::string> seen;
  // insert reports false for a path text already seen, so the row from the earlier folder wins and
  // keeps its source.
  for (auto& row : found)
    if (seen.insert(row.path).second) rows.push_back(std::move(row));
  // Sorting pairs of key and index computes each lower-cased name once and leaves the rows in
  // place meanwhile.
  std::vector<std::pair<std::string, std::size_t>> keys;
  for (std::size_t i = 0; i < rows.size(); ++i)
    keys.emplace_back(unicode_lower(rows[i].display_name), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<InstalledApp> sorted;
  // Each index occurs once in keys, so no row is moved from twice.
  for (const auto& [key, i] : keys) sorted.push_back(std::move(rows[i]));
  return sorted;
}

Json installed_app_to_json(const InstalledApp& app) {
  Json out = Json::object();
  out["path"] = app.path;
  out["displayName"] = app.display_name;
  out["bundleId"] = app.bundle_id;
  out["version"] = app.version;
  out["iconDataUrl"] = app.icon_data_url ? Json(*app.icon_data_url) : Json(nullptr);
  out["bundleSizeBytes"] = app.bundle_size_bytes;
  out["dataBytes"] = app.data_bytes;
  out["dataPathCount"] = app.data_paths.size();
  out["dataPaths"] = uninstall_items_to_json(app.data_paths);
  out["sizeBytes"] = app.size_bytes;
  out["source"] = app.source;
  out["isSystem"] = false;
  return out;
}

}  // namespace pt
