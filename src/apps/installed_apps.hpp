#pragma once
// The application bundles of /Applications and ~/Applications.
#include <string>
#include <vector>

#include "apps/app_bundle_info.hpp"
#include "platform/plist_reader.hpp"
#include "platform/system_roots.hpp"

namespace pt {

struct AppContext;

// Appends the bundles found directly in `folder`, in listing order (not recursed).
void read_app_bundles(const PlistReader& plist, const std::string& folder,
                      std::vector<AppBundleInfo>& out);

// /Applications, then the home folder's Applications when the home is known; the
// first record of each path text kept; not sorted. Never fails.
std::vector<AppBundleInfo> collect_installed_apps(const SystemRoots& roots,
                                                  const PlistReader& plist);
// The same with the context's roots and property-list reader.
std::vector<AppBundleInfo> collect_installed_apps(const AppContext& ctx);

}  // namespace pt
