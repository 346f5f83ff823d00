#pragma once
// The entry tests of the shallow walks over Library folders. Names are compared as
// UTF-8, byte-exact and case-sensitive; a name that is not valid UTF-8 fails every
// test. `t` is the caller's text (a bundle identifier).
#include <string_view>

#include "apps/shallow_walk.hpp"

namespace pt {

// Any kind of entry whose name contains t (t not empty).
bool entry_name_contains(const WalkEntry& entry, std::string_view t);
// A folder (links followed) whose name contains t (t not empty).
bool dir_name_contains(const WalkEntry& entry, std::string_view t);
// A regular file (links followed) named "{t}<anything>.plist".
bool is_byhost_plist_for(const WalkEntry& entry, std::string_view t);
// A regular file (links followed) named "{t}.sfl4".
bool is_shared_file_list_for(const WalkEntry& entry, std::string_view t);
// A regular file (links followed) whose name contains t (t not empty).
bool file_name_contains(const WalkEntry& entry, std::string_view t);
// A regular file (links followed) named "{t}.plist" or "{t}.<anything>.plist".
bool is_launchd_plist_for(const WalkEntry& entry, std::string_view t);
// Any kind of entry whose name starts with t (t not empty).
bool entry_name_starts_with(const WalkEntry& entry, std::string_view t);

}  // namespace pt
