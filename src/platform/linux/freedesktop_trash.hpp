#pragma once
// The freedesktop Trash over folder handles. An entry moves from the folder its
// checks pinned into Trash/files with renameat2(RENAME_NOREPLACE), after its record
// was created exclusively in Trash/info; nothing is looked up by path after the last
// check, and what arrived in Trash/files must be the approved object (another one is
// moved back). Entries on another mount than the home Trash go to $topdir/.Trash-$uid.
#include <functional>

#include "platform/trash.hpp"

namespace pt {

class FreedesktopTrash : public Trash {
 public:
  FreedesktopTrash() = default;
  // Tests only: `last_window` runs after the entry's last check in its folder, right
  // before the rename, where a swap is noticed only once the move is done.
  explicit FreedesktopTrash(std::function<void()> last_window)
      : last_window_(std::move(last_window)) {}

  std::expected<void, RemovalError> move_to_trash(const TrashSource& item) override;
  // <data folder>/Trash/files
  std::string trash_folder() const override;
  // The home Trash's files and info, checked as for a move, never created.
  Result<TrashFolders> open_trash_folders() const override;
  // "<name>.trashinfo"
  std::string record_name_of(const std::string& entry_name) const override;

 private:
  std::function<void()> last_window_;
};

}  // namespace pt
