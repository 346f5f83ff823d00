#pragma once
// Folders in the user's Application Support that no installed application claims.
#include <string>
#include <string_view>
#include <vector>

#include "apps/app_bundle_info.hpp"
#include "scanner/scan_index.hpp"

namespace pt {

inline constexpr std::size_t kLeftoverEntries = 200;
inline constexpr std::uint64_t kLeftoverSizeCap = 15000;
inline constexpr std::uint64_t kLeftoverMinSize = 20971520;  // 20 MiB
inline constexpr std::size_t kLeftoversKept = 60;

struct InstalledAppKeys {
  std::vector<std::string> name_keys;
  std::string bundle_id;  // ASCII letters lower-cased
  std::vector<std::string> bundle_id_keys;
};

InstalledAppKeys installed_app_keys(const AppBundleInfo& app);
bool belongs_to_installed_app(std::string_view name, const std::vector<InstalledAppKeys>& keys);

// The app-leftover category: careful, unselected items of at least 20 MiB, the 60
// largest. `index` may be absent. Progress 0.70-0.84. The program's own data folder
// is never offered.
Category scan_app_leftovers(const ScanIndex* index, ScanContext& context);

}  // namespace pt
