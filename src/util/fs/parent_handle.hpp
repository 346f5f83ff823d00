#pragma once
// Reaching a checked path without following any link on the way: every folder from
// "/" down is opened relative to the one before with O_NOFOLLOW | O_DIRECTORY, so a
// folder swapped for a link after the checks stops the walk instead of leading
// elsewhere.
#include <string>

#include "util/fs/file_identity.hpp"
#include "util/fs/removal_error.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {

struct ParentHandle {
  UniqueFd dir;      // the parent folder, usable as the directory of *at calls
  std::string name;  // the last component
  EntryFacts dir_facts;
  EntryFacts entry;  // the last component's facts, not following a link
};

// `path` must be absolute without "." or ".." components and name something below
// "/". A link, a missing folder or a non-folder on the way is TargetChanged.
[[nodiscard]] std::expected<ParentHandle, RemovalError> open_parent_nofollow(
    const std::string& path);

// open_parent_nofollow, then the entry must be the object `expected` and not a link.
[[nodiscard]] std::expected<ParentHandle, RemovalError> open_checked_entry(
    const std::string& path, const FileIdentity& expected);

}  // namespace pt
