#pragma once
// The freedesktop Trash through GIO: the item is renamed into
// <XDG data folder>/Trash/files with its record in Trash/info.
#include "platform/trash.hpp"

namespace pt {

class GioTrash : public Trash {
 public:
  Status move_to_trash(const std::string& path) override;
  // <XDG data folder>/Trash/files, as GIO sees it (GLib reads the folder once per
  // process).
  std::string trash_folder() const override;
  // <XDG data folder>/Trash/info/<name>.trashinfo
  std::string trash_record_of(const std::string& entry_name) const override;
};

}  // namespace pt
