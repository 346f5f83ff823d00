#pragma once
#include <chrono>
#include <cstdint>
#include <string>

namespace pt {

using SystemTime = std::chrono::system_clock::time_point;

// RFC 3339 UTC with "+00:00"; the fraction has 0, 3, 6 or 9 digits, none when zero.
std::string rfc3339_utc(SystemTime t);
// Parses RFC 3339 text (any offset, see parse_rfc3339_instant); false on bad input and
// on times the clock cannot hold.
bool parse_rfc3339(const std::string& text, SystemTime& out);
// strftime on local time (honours TZ).
std::string format_local(SystemTime t, const char* format);
// "%Y-%m-%d %H:%M:%S%.3f" in local time, milliseconds truncated.
std::string local_log_time(SystemTime t);
// Whole milliseconds from `since` until now (a steady clock: durations of jobs).
std::uint64_t elapsed_ms(std::chrono::steady_clock::time_point since);

}  // namespace pt
