#pragma once
// Emptying the user's Trash: the entries the plan saw there (by name, device, inode and
// birth or change time, so an inode number reused since is told apart) are removed for good through
// the Trash folder's own handle, each entry checked again on its own; whatever arrived since stays,
// and so does the folder. An entry whose content changed since (EntryContent: a file added,
// removed or written inside) stays too, and the emptying says so. Nothing on another mount is
// entered, and a Trash folder that is itself another mount is refused.
#include <cstddef>
#include <vector>

#include "platform/trash.hpp"
#include "removal/checked_target.hpp"
#include "removal/entry_snapshot.hpp"

namespace pt {

// The failure for a planned entry kept because its content changed, or could not be read
// whole when planned or now; the entry's name follows.
inline constexpr const char* kTrashEntryChanged =
    "废纸篓项目在计划显示后已变化或无法核对，已保留: ";

// `folder` is the checked Trash folder, which the facility's folder must still be. The
// number of entries removed; an error when the folder cannot be used or some entry could not be
// removed (the others are gone); the text is the first failure's wording. Entries that vanished or
// were replaced meanwhile are left alone without a word; one whose content changed is left with
// kTrashEntryChanged. The record the facility keeps of each removed entry goes too
// when it is a regular file; one that cannot be removed is a failure as well.
Result<std::size_t> empty_trash_folder(const CheckedTarget& folder,
                                       const std::vector<NamedEntry>& planned, const Trash& trash);

}  // namespace pt
