#pragma once
// Emptying the user's Trash: every entry of the checked Trash folder is removed
// permanently through the handle-based remover, each entry checked again on its own;
// the folder itself stays. The Trash facility is never involved.
#include "util/removal/checked_target.hpp"

namespace pt {

// An error when some entry could not be removed (the others are gone); the text is
// the first failure's wording. Entries that vanish meanwhile count as removed.
Status empty_trash_folder(const CheckedTarget& folder, const RemovalHooks& hooks = {});

}  // namespace pt
