#pragma once
// A stored file that exists but cannot be read is never overwritten unseen: it is
// renamed aside ("<file>.unreadable-<UTC time>") and an error line tells where it went,
// before a new file takes its name.
#include <string>
#include <string_view>

#include "util/result.hpp"

namespace pt {

// Answers the new name; `target` is the log line's target ("prefs", "clean_history" ...).
Result<std::string> set_unreadable_aside(const std::string& path, std::string_view target);

}  // namespace pt
