#pragma once
// The freedesktop Trash over folder handles. An entry moves from the folder its
// checks pinned into Trash/files with renameat2(RENAME_NOREPLACE), after its record
// was created exclusively in Trash/info; nothing is looked up by path after the last
// check. Entries on another mount than the home Trash go to $topdir/.Trash-$uid.
#include "platform/trash.hpp"

namespace pt {

class FreedesktopTrash : public Trash {
 public:
  std::expected<void, RemovalError> move_to_trash(const TrashSource& item) override;
  // <data folder>/Trash/files
  std::string trash_folder() const override;
  // The home Trash's files and info, checked as for a move, never created.
  Result<TrashFolders> open_trash_folders() const override;
  // "<name>.trashinfo"
  std::string record_name_of(const std::string& entry_name) const override;
};

}  // namespace pt
