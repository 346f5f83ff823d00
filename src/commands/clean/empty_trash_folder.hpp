#pragma once
// Emptying the user's Trash: the entries the plan saw there (by name, device, inode and
// birth or change time, so an inode number reused since is told apart) are removed for good through
// the Trash folder's own handle, each entry checked again on its own; whatever arrived since stays,
// and so does the folder. Nothing on another mount is entered, and a Trash folder that is itself
// another mount is refused.
#include <cstddef>
#include <vector>

#include "platform/trash.hpp"
#include "removal/checked_target.hpp"
#include "removal/entry_snapshot.hpp"

namespace pt {

// `folder` is the checked Trash folder, which the facility's folder must still be. The
// number of entries removed; an error when the folder cannot be used or some entry could not be
// removed (the others are gone); the text is the first failure's wording. Entries that vanished or
// changed meanwhile are left alone. The record the facility keeps of each removed entry goes too
// when it is a regular file; one that cannot be removed is a failure as well.
Result<std::size_t> empty_trash_folder(const CheckedTarget& folder,
                                       const std::vector<NamedEntry>& planned, const Trash& trash);

}  // namespace pt
