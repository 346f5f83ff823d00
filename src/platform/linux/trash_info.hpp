#pragma once
// The freedesktop Trash record: Trash/info/<entry name>.trashinfo beside the entry in
// Trash/files, naming where the entry came from and when it was trashed.
#include <string>

#include "util/time_text.hpp"

namespace pt {

inline constexpr const char* kTrashInfoSuffix = ".trashinfo";

// "[Trash Info]\nPath=<origin, URL-escaped>\nDeletionDate=<local YYYY-MM-DDThh:mm:ss>\n"
std::string trash_info_text(const std::string& origin, SystemTime when);

// The `attempt`-th name tried for an entry called `name` (from 1): the name itself,
// then "stem.2.ext", "stem.3.ext" … ("name.2" without an extension). Shortened on a
// character boundary so that the record's name still fits one file name.
std::string trash_entry_name(const std::string& name, int attempt);

}  // namespace pt
