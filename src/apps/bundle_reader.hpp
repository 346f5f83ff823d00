#pragma once
// Reading one application bundle: its Info.plist facts, or what its path alone tells.
#include <optional>
#include <string>

#include "apps/app_bundle_info.hpp"
#include "platform/plist_reader.hpp"

namespace pt {

// "|" -> "-", tabs and line breaks removed, white space trimmed, every trailing ".app"
// removed (case-sensitive, nothing trimmed after it). None stays none.
std::optional<std::string> clean_plist_text(const std::optional<std::string>& text);

// The file stem of the path; "Unknown" without a file name or for a stem that is not
// valid UTF-8.
std::string app_name_from_path(const std::string& bundle_path);

// Contents/Info.plist as a dictionary; none when unreadable, too large, not a
// property list or not a dictionary.
std::optional<PlistValue> read_bundle_plist(const PlistReader& plist,
                                            const std::string& bundle_path);

// The named icon in Contents/Resources (".icns" added to a name without extension)
// when it exists, else the first .icns or .png entry of that folder's listing. A name
// that is not a single path component is ignored.
std::optional<std::string> find_icon_path(const std::string& bundle_path,
                                          const std::optional<std::string>& icon_name);

std::optional<AppBundleInfo> read_app_bundle_info(const PlistReader& plist,
                                                  const std::string& bundle_path);
AppBundleInfo fallback_app_bundle_info(const std::string& bundle_path);
// read_app_bundle_info, else fallback_app_bundle_info.
AppBundleInfo app_bundle_info(const PlistReader& plist, const std::string& bundle_path);

}  // namespace pt
