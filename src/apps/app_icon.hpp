#pragma once
// Application icons for the page: a PNG embedded as it is, anything else converted
// once to a 128-pixel PNG kept in the icon cache under the icon's path and modification
// time. The icon is read whole through icon_file: never through a link, never past
// kIconMaxBytes.
#include <optional>
#include <string>
#include <string_view>

#include "apps/app_bundle_info.hpp"
#include "apps/uninstall_env.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {

// ASCII letters, digits, "-", "." and "_" kept; every other character one "_".
std::string icon_cache_key(std::string_view text);

// The icon cache folder, opened: everything the program writes there goes through `dir`.
struct IconCacheFolder {
  std::string path;  // for a converting program, which takes paths
  UniqueFd dir;
};

// <home>/Library/Caches/pellacor-tarnel/app-icons, created when missing; "pellacor-tarnel"
// and "app-icons" are opened without following a link (one there is refused and logged).
// Without a home folder the temporary folder is used, and then only a folder of this
// user's own, private and not a link (another user could plant files in a shared one).
std::optional<IconCacheFolder> open_icon_cache_folder();

// The PNG entry of an .icns file whose width is nearest to 128, scaled so its longer
// side is 128; none without a PNG entry. An entry that declares more than 2048 pixels
// a side is never decoded.
std::optional<std::string> png_from_icns(std::string_view icns);

// "data:image/png;base64,..." or none (no icon, a link, too large in bytes or in
// pixels, not convertible).
std::optional<std::string> app_icon_data_url(const UninstallEnv& env, const AppBundleInfo& app);

}  // namespace pt
