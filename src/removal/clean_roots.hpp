#pragma once
// Where cleaning may act: inside the home folder, or under /private/var/folders (the
// per-user temporary folders). Shared by the clean job and the one-click execution.
#include <optional>
#include <string>

#include "platform/system_roots.hpp"
#include "removal/home_boundary.hpp"

namespace pt {

struct CleanRoots {
  std::optional<HomeBoundary> home;    // none when the home folder failed validation
  std::string temp_folders;            // /private/var/folders as the system roots place it
  std::string temp_folders_canonical;  // its canonical form, or the same text
};

inline constexpr const char* kTempFoldersRoot = "/private/var/folders";

CleanRoots clean_roots(const SystemRoots& roots);

// The allowed-root test: `path` equals or lies under the home folder (as configured
// or in canonical form) or /private/var/folders. Nothing is made canonical here;
// callers pass the path and its canonical form when they want both tested.
bool is_allowed_clean_root(const std::string& path, const CleanRoots& roots);
bool is_allowed_clean_root(const std::string& path, const SystemRoots& roots);

// What a removal needs beyond that: the canonical path lies strictly below the
// canonical home folder or the canonical temporary-folders root, never equal to one.
bool is_strictly_inside_clean_root(const std::string& canonical, const CleanRoots& roots);
// Strictly below the canonical home folder (permanent removal allows nothing else).
bool is_strictly_inside_home(const std::string& canonical, const CleanRoots& roots);

}  // namespace pt
