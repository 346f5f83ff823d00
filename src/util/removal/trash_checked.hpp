#pragma once
// Moving a checked target to the Trash. The Trash facilities take a path, so the
// target is re-verified through folder handles immediately before the move; what
// remains is a window of microseconds, and the Trash can be undone.
#include "platform/trash.hpp"
#include "util/removal/checked_target.hpp"

namespace pt {

// The refusal for the Trash's own folders, what lies in them and what holds them.
inline constexpr const char* kTrashHoldsItText =
    "Error during a `trash` operation: the path is the Trash, lies in it or holds it";

// Failure texts: "Error during a `trash` operation: {facility's description}", or
// kTrashHoldsItText.
std::expected<void, RemovalError> move_checked_to_trash(Trash& trash, const CheckedTarget& target,
                                                        const RemovalHooks& hooks = {});

}  // namespace pt
