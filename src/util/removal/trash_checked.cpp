/*
 * Runs the test hook, checks that the path still leads to the checked object, then hands the path
 * to the Trash.
 */
#include "util/removal/trash_checked.hpp"

#include "util/removal/parent_handle.hpp"

namespace pt {

std::expected<void, RemovalError> move_checked_to_trash(Trash& trash, const CheckedTarget& target,
                                                        const RemovalHooks& hooks) {
  if (hooks.between_check_and_act) hooks.between_check_and_act(target);
  {
    // The handle serves only as proof of identity; it is gone before the move, which works by
    // path.
    auto handle = open_checked_entry(target.path, target.identity);
    if (!handle) return std::unexpected(handle.error());
  }
  if (auto moved = trash.move_to_trash(target.path); !moved)
    return std::unexpected(RemovalError{RemovalError::Kind::Failed,
                                        "Error during a `trash` operation: " + moved.error()});
  return {};
}

}  // namespace pt
