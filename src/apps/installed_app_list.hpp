#pragma once
// The installed applications as the page lists them: names, version, icon, bundle
// and data sizes, and the data locations.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/uninstall_candidate.hpp"
#include "apps/uninstall_env.hpp"
#include "util/json.hpp"

namespace pt {

struct Prefs;

struct InstalledApp {
  std::string path;
  std::string display_name;
  std::string bundle_id;
  std::string version;
  std::optional<std::string> icon_data_url;
  std::uint64_t bundle_size_bytes = 0;
  std::uint64_t data_bytes = 0;
  std::vector<UninstallItem> data_paths;
  std::uint64_t size_bytes = 0;
  std::string source;
};

inline constexpr const char* kSystemAppsSource = "系统应用目录";
inline constexpr const char* kUserAppsSource = "用户应用目录";

// Appends one row per application bundle directly in `folder` that the uninstaller
// accepts (check_uninstall_app_path), in listing order.
void list_apps_in_dir(const UninstallEnv& env, const std::string& folder, const std::string& source,
                      const std::vector<std::string>& excluded_apps,
                      std::vector<InstalledApp>& out);

// The allowed applications folders (/Applications, then ~/Applications where it lies
// inside the home); one row per path text; sorted by lower-cased display name (bytes),
// stable.
std::vector<InstalledApp> list_installed_apps(const UninstallEnv& env, const Prefs& prefs);

Json installed_app_to_json(const InstalledApp& app);

}  // namespace pt
