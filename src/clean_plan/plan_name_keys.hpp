#pragma once
// Name tests of the one-click sources: version ordering of tool runtimes and the keys
// that tie cache and support folders to installed applications.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/app_bundle_info.hpp"
#include "platform/system_roots.hpp"

namespace pt {

struct Prefs;

// The ASCII letters and digits of the text, letters lower-cased.
std::string normalize_name_key(std::string_view text);

// normalize_name_key of each piece, keeping keys longer than 3 characters that are
// none of "client", "helper", "desktop", "electron", "application", "applications".
std::vector<std::string> name_tokens(const std::vector<std::string>& pieces);

// The last component split at "."; each piece an unsigned decimal (one leading "+"
// allowed), 0 for anything else or an overflow. Compared element by element, a prefix
// being smaller.
std::vector<std::uint64_t> version_sort_key(std::string_view path);

// For each installed application not excluded by the preferences: its bundle id, its
// display name and its display name without blanks, all lower-cased; keys shorter
// than 4 bytes left out.
std::vector<std::string> installed_app_keys(const std::vector<AppBundleInfo>& apps,
                                            const Prefs& prefs);
// The same keys of the excluded applications only.
std::vector<std::string> excluded_app_keys(const std::vector<AppBundleInfo>& apps,
                                           const Prefs& prefs);

// The data locations of every installed application, in application order.
std::vector<std::string> installed_app_support_paths(const SystemRoots& roots,
                                                     const std::vector<AppBundleInfo>& apps);

// An application matches a folder name: its name key or its bundle file's stem key
// equals the name's key or, being at least 4 characters, begins it; or its bundle id
// equals the name (ASCII case ignored); or a token of its bundle id equals the key.
bool app_matches_folder_name(const AppBundleInfo& app, std::string_view name);

}  // namespace pt
