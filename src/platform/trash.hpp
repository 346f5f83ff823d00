#pragma once
// The platform's move-to-Trash facility and the user's Trash folder. Everything here
// works on open folder handles: an item is moved out of the folder the removal checks
// pinned, never looked up again by its path.
#include <string>

#include "util/fs/file_identity.hpp"
#include "util/fs/removal_error.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/result.hpp"

namespace pt {

// An entry to move, reached through the folder that holds it.
struct TrashSource {
  int parent_fd = -1;     // the folder, opened without following any link on the way
  std::string name;       // the entry in it
  FileIdentity identity;  // what the checks approved; another object at `name` is refused
  std::string path;       // the entry's absolute path, kept in the record as its origin
};

// The user's Trash folders for emptying, opened without following links and checked.
struct TrashFolders {
  UniqueFd files;  // the trashed entries (readable: it is listed)
  EntryFacts files_facts;
  UniqueFd info;  // the records kept apart from the entries; invalid when none are kept
};

class Trash {
 public:
  virtual ~Trash() = default;
  // Moves the entry (a link as the link itself) into the user's Trash. TargetChanged
  // when the entry is no longer the approved object; Failed carries the facility's own
  // description of the failure.
  virtual std::expected<void, RemovalError> move_to_trash(const TrashSource& item) = 0;
  // The folder whose entries are the user's trashed items.
  virtual std::string trash_folder() const = 0;
  // The folders of that Trash. By default trash_folder() reached without following a
  // link, which must sit on the mount of the folder above it; no records.
  virtual Result<TrashFolders> open_trash_folders() const;
  // The name in TrashFolders::info of the record kept for `entry_name` (freedesktop:
  // "<name>.trashinfo"); empty when the platform keeps none.
  virtual std::string record_name_of(const std::string& entry_name) const {
    (void)entry_name;
    return {};
  }
};

}  // namespace pt
