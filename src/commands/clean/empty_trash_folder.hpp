#pragma once
// Emptying the user's Trash: every entry of the checked Trash folder is removed
// permanently through the handle-based remover, each entry checked again on its own;
// the folder itself stays. The Trash facility is never involved.
#include "platform/trash.hpp"
#include "util/removal/checked_target.hpp"

namespace pt {

// An error when some entry could not be removed (the others are gone); the text is
// the first failure's wording. Entries that vanish meanwhile count as removed. With a
// `trash`, the record it keeps of each removed entry goes too when it is a regular
// file in the same Trash (a record that cannot be removed is left).
Status empty_trash_folder(const CheckedTarget& folder, const Trash* trash = nullptr);

}  // namespace pt
