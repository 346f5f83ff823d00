#pragma once
// Finding and opening a freedesktop Trash through folder handles. Every folder of a
// Trash is opened relative to the one above with O_NOFOLLOW | O_DIRECTORY and must be a
// real folder owned by the user on the mount of the folder above it, so no link, no
// other user's folder and no mount from elsewhere can redirect what is written there.
#include <string>

#include "util/fs/file_identity.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/result.hpp"

namespace pt {

struct TrashDirs {
  UniqueFd files;  // Trash/files, readable
  EntryFacts files_facts;
  UniqueFd info;  // Trash/info
};

// <data folder>/Trash, the data folder being $XDG_DATA_HOME when it is absolute, else
// <home>/.local/share; empty without a home folder.
std::string home_trash_path();

// The home Trash. The data folder may be reached through links (it is the user's own
// setting); Trash, files and info never. With `create`, what is missing is made (0700).
Result<TrashDirs> open_home_trash(bool create);

// $topdir/.Trash-$uid for an entry of the folder `parent_fd` whose facts are `entry`:
// $topdir is the highest folder above the entry on the entry's mount, found by going
// up through ".." handles; the Trash is made when missing.
struct TopdirTrash {
  TrashDirs dirs;
  std::size_t depth = 0;  // folders between $topdir and the entry's folder
};
Result<TopdirTrash> open_topdir_trash(int parent_fd, const EntryFacts& entry);

}  // namespace pt
