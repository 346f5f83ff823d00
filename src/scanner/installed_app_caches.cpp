/*
 * Turns the data folders found for each installed application into clean items. A folder is
 * classified by its path text, clipped to the scan roots, checked against the exclusions,
 * deduplicated and only then measured, so the costly size walk comes last. Cancelling ends the
 * loops but still returns the items gathered so far, sorted and trimmed.
 */
#include "scanner/installed_app_caches.hpp"

#include <set>

#include "apps/app_data_paths.hpp"
#include "scanner/clean_item_builder.hpp"
#include "scanner/scan_paths.hpp"
#include "util/app_paths.hpp"
#include "util/text.hpp"

namespace pt {

std::optional<AppDataFolderKind> app_data_folder_kind(std::string_view path) {
  std::string text = lossy_utf8(path);
  auto has = [&](const char* s) { return text.find(s) != std::string::npos; };
  // The order decides for paths that match twice: "/Library/Caches/x/Logs/" is a cache. The
  // closing slash must be there too, so a path ending in "/Caches" does not match.
  if (has("/Library/Caches/") || has("/Caches/")) return AppDataFolderKind::cache;
  if (has("/Library/Logs/") || has("/Logs/")) return AppDataFolderKind::logs;
  if (has("/HTTPStorages/") || has("/WebKit/")) return AppDataFolderKind::cache;
  return std::nullopt;
}

std::vector<CleanItem> collect_installed_app_caches(ScanContext& ctx) {
  const std::string phase = "app-cache";
  std::vector<CleanItem> items;
  std::set<std::string> seen;
  auto apps = ctx.installed_apps();
  const std::uint64_t total = apps.size();
  std::uint64_t i = 0;
  for (const auto& app : apps) {
    if (ctx.cancelled()) break;
    ++i;
    float p = progress_along(0.24f, 0.06f, i, total);
    ctx.report(phase, p, display_path(app.path));
    if (is_app_excluded(ctx.exclusions.excluded_app_names, app.displayName, app.bundleId)) continue;
    for (const auto& folder :
         find_app_data_paths(ctx.system_roots, app.bundleId, app.displayName)) {
      // Leaves only this loop; the check at the top of the outer loop then ends the whole walk.
      if (ctx.cancelled()) break;
      auto kind = app_data_folder_kind(folder);
      if (!kind) continue;
      for (const auto& path : clip_to_roots(folder, ctx.roots)) {
        if (ctx.cancelled()) break;
        if (is_path_excluded(ctx.exclusions.excluded_paths, path)) continue;
        std::string shown = display_path(path);
        // Two applications can lead to the same folder, and the first one gives the item its name
        // and source. The path is entered before it is measured, so a folder that proves too small
        // is not measured again.
        if (!seen.insert(shown).second) continue;
        std::uint64_t size = path_size(path, kAppCacheSizeCap);
        if (size < kAppCacheMinSize) continue;
        // Counted before the list is trimmed, so the counters also include items that are dropped
        // at the end.
        ctx.counters.add_item(size);
        ctx.report(phase, p, shown);
        CleanItem item =
            make_clean_item(phase, path, size, Safety::safe, true, "app-cache", app.displayName);
        item.source = "已安装应用 · " + app.bundleId;
        item.reason = *kind == AppDataFolderKind::cache
                          ? "根据已安装应用的 bundle id 推导出的缓存目录，可由应用重建。"
                          : "根据已安装应用的 bundle id 推导出的日志目录，通常可安全清理。";
        items.push_back(std::move(item));
      }
    }
  }
  keep_largest(items, kAppCachesKept);
  return items;
}

}  // namespace pt
