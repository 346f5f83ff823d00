#pragma once
// Folder listings of the one-click sources: entries that cannot be read are skipped.
#include <string>
#include <vector>

namespace pt {

// Entry paths of `folder` in listing order; nothing when it cannot be listed.
std::vector<std::string> folder_entries(const std::string& folder);
// The entries that are regular files or folders, links followed (broken links,
// sockets and the like are skipped).
std::vector<std::string> existing_entries(const std::string& folder);

}  // namespace pt
