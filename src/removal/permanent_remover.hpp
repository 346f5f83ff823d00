#pragma once
// Permanent removal of a checked target. It reaches the target through folder
// handles (no link on the way is followed), confirms it is still the checked object,
// and empties folders through handles too: links inside are removed as links, never
// followed, and nothing on another device or mount is entered.
#include "removal/checked_target.hpp"

namespace pt {

// The entry `name` of the open folder `dirfd` (whose facts are `dir`), when it is still
// the object `expected`: a file or a link is unlinked (a link's target is never
// touched), a folder is emptied as above and removed. An entry on another mount than
// the folder is refused (EXDEV).
[[nodiscard]] std::expected<void, RemovalError> remove_entry_at(int dirfd, const EntryFacts& dir,
                                                                const std::string& name,
                                                                const FileIdentity& expected);

[[nodiscard]] std::expected<void, RemovalError> remove_permanently(const CheckedTarget& target,
                                                                   const RemovalHooks& hooks = {});

}  // namespace pt
