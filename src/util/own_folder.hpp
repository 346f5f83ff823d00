#pragma once
// The folders the program makes for itself and writes into (the day logs, the problem
// report copies, the stored scans, the icon cache): each is opened from the folder above
// it without following a link, and written only through that handle, so a link planted
// in its place never carries a write to another folder.
#include <string>

#include "util/fs/unique_fd.hpp"
#include "util/result.hpp"

namespace pt {

inline constexpr const char* kOwnFolderIsLink = "the folder is a link, not written through";

// `name` inside the open folder `parent`, made when missing (mode 700) and opened without
// following a link: a link there fails with kOwnFolderIsLink, and nothing is made
// through it.
Result<UniqueFd> open_own_folder_at(int parent, const std::string& name);

// The last component of `path` the same way; the folders above it are made when missing
// and reached as the path gives them (they are the user's).
Result<UniqueFd> open_own_folder(const std::string& path);

}  // namespace pt
