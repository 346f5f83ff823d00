#pragma once
// Whole days between a moment and now: floor(seconds / 86,400), 0 for the future.
#include <cstdint>

#include "util/dir_listing.hpp"
#include "util/time_text.hpp"

namespace pt {

std::uint64_t days_since(SystemTime then, SystemTime now);
std::uint64_t days_since(SystemTime then);
// Of an entry's modification time; 0 when there is none.
std::uint64_t days_since_modified(const WalkFacts& facts);

}  // namespace pt
