#pragma once
// The plain-text report of one history entry, for support staff.
#include <string>
#include <string_view>

#include "lib/clean_history_records.hpp"

namespace pt {

// Control characters (C0, DEL, C1) as visible escapes ("\n", "\r", "\t", else
// "\u001b"), so a file name cannot start a line of its own in the report.
std::string escape_report_field(std::string_view text);

// Lines joined with "\n", no line break after the last.
std::string clean_history_report_text(const CleanHistoryEntry& entry);

}  // namespace pt
