#pragma once
// Permanent removal of a symbolic link itself (never its target), reached through
// folder handles like every other removal. The remover of checked targets refuses
// links on purpose; emptying a folder needs the links in it gone too.
#include <string>

#include "util/fs/file_identity.hpp"
#include "util/fs/removal_error.hpp"

namespace pt {

// `path` must still be the link `expected` (device and inode, not followed).
[[nodiscard]] std::expected<void, RemovalError> remove_checked_link(const std::string& path,
                                                                    const FileIdentity& expected);

}  // namespace pt
