/*
 * Collects bundle records from the system and home applications folders into one list.
 * read_app_bundles appends to a vector both folders share, and repeated paths are dropped
 * afterwards. The overload for a context only chooses the reader.
 */
#include "apps/installed_apps.hpp"

#include <set>

#include "apps/apps_home.hpp"
#include "apps/bundle_reader.hpp"
#include "apps/path_guards.hpp"
#include "apps/shallow_walk.hpp"
#include "lib/app_context.hpp"
#include "platform/libplist_reader.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {

void read_app_bundles(const PlistReader& plist, const std::string& folder,
                      std::vector<AppBundleInfo>& out) {
  for (const auto& entry : list_folder(folder))
    if (is_app_bundle(entry)) out.push_back(app_bundle_info(plist, entry));
}

std::vector<AppBundleInfo> collect_installed_apps(const SystemRoots& roots,
                                                  const PlistReader& plist) {
  std::vector<AppBundleInfo> found;
  read_app_bundles(plist, roots.resolve("/Applications"), found);
  if (auto home = apps_home_dir()) read_app_bundles(plist, path_join(*home, "Applications"), found);
  std::vector<AppBundleInfo> out;
  std::set<std::string> seen;
  // Compares path text, not file identity: one bundle reached by two different paths stays twice.
  for (auto& app : found)
    if (seen.insert(lossy_utf8(app.path)).second) out.push_back(std::move(app));
  return out;
}

std::vector<AppBundleInfo> collect_installed_apps(const AppContext& ctx) {
  if (ctx.plist) return collect_installed_apps(ctx.roots, *ctx.plist);
  // The temporary reader lives until the call has returned, so the reference to it stays valid
  // throughout.
  return collect_installed_apps(ctx.roots, LibplistReader{});
}

}  // namespace pt
