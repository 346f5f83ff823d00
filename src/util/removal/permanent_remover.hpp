#pragma once
// Permanent removal of a checked target. It reaches the target through folder
// handles (no link on the way is followed), confirms it is still the checked object,
// and empties folders through handles too: links inside are removed as links, never
// followed, and nothing on another device or mount is entered.
#include "util/removal/checked_target.hpp"

namespace pt {

std::expected<void, RemovalError> remove_permanently(const CheckedTarget& target,
                                                     const RemovalHooks& hooks = {});

}  // namespace pt
