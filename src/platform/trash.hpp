#pragma once
// The platform's move-to-Trash facility and the user's Trash folder.
#include <string>

#include "util/result.hpp"

namespace pt {

class Trash {
 public:
  virtual ~Trash() = default;
  // Moves one path (not followed if it is a link) to the user's Trash. The error is
  // the facility's own description of the failure.
  virtual Status move_to_trash(const std::string& path) = 0;
  // The folder whose entries are the user's trashed items.
  virtual std::string trash_folder() const = 0;
  // Where the platform keeps the record of a trashed entry apart from it (the
  // freedesktop Trash/info/<name>.trashinfo); empty when it keeps none. Emptying the
  // Trash removes the record with the entry.
  virtual std::string trash_record_of(const std::string& entry_name) const {
    (void)entry_name;
    return {};
  }
};

}  // namespace pt
