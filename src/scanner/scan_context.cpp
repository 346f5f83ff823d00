/*
 * Lists the installed apps with the lent plist reader, or with a temporary libplist one when none
 * is set.
 */
#include "scanner/scan_context.hpp"

#include "apps/installed_apps.hpp"
#include "platform/libplist_reader.hpp"

namespace pt {

std::vector<AppBundleInfo> ScanContext::installed_apps() const {
  if (plist) return collect_installed_apps(system_roots, *plist);
  return collect_installed_apps(system_roots, LibplistReader{});
}

}  // namespace pt
