#pragma once
// One installed application bundle, as read from its Info.plist (or its path alone).
#include <optional>
#include <string>

namespace pt {

struct AppBundleInfo {
  std::string path;         // as found: the folder joined with the entry, never resolved
  std::string displayName;  // cleaned plist name, else the file stem of `path`
  std::string bundleId;     // CFBundleIdentifier exactly as stored; may be empty
  std::string version;      // cleaned short version, else cleaned bundle version; may be empty
  std::optional<std::string> iconPath;  // path text of an icon file in Contents/Resources

  bool operator==(const AppBundleInfo&) const = default;
};

}  // namespace pt
