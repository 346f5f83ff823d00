#pragma once
// Moving a checked target to the Trash. The target is reached again through folder
// handles (no link on the way followed) and must still be the checked object; the
// Trash facility then moves it out of that pinned folder, never by its path.
#include "platform/trash.hpp"
#include "removal/checked_target.hpp"

namespace pt {

// How every failure of a move to the Trash begins.
inline constexpr const char* kTrashOperationFailed = "Error during a `trash` operation: ";

// The refusal for the Trash's own folders, what lies in them and what holds them.
inline constexpr const char* kTrashHoldsItText =
    "Error during a `trash` operation: the path is the Trash, lies in it or holds it";

// Failure texts: "Error during a `trash` operation: {facility's description}", or
// kTrashHoldsItText.
[[nodiscard]] std::expected<void, RemovalError> move_checked_to_trash(
    Trash& trash, const CheckedTarget& target, const RemovalHooks& hooks = {});

}  // namespace pt
