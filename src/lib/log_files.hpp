#pragma once
// Daily log files: logs/{YYYY-MM-DD}.txt (local date) under the application data
// folder, one line per call, appended.
#include <string>
#include <string_view>

#include "util/json.hpp"

namespace pt {

// "trace", "debug", "info", "warn" or "error"; anything unknown is "info".
std::string normalize_log_level(std::string_view level);
// <app data>/logs, or "unknown path".
Result<std::string> log_dir();
// The file of one local date ("2026-12-17").
Result<std::string> log_file_for_date(const std::string& date);

// The context's text: "" for null, a string as is, anything else as compact JSON with
// sorted keys; then white space collapsed.
std::string log_context_text(const Json& context);

// Writes one line: local time, LEVEL padded to 5, source padded to 8, target padded
// to 24, message, and " | {context}" when the context text is neither "" nor "null".
// Warn and error lines also go to standard error, the others to standard output.
Status write_log_line(std::string_view level, std::string_view source, std::string_view target,
                      std::string_view message, const Json& context = nullptr);

// A back-end line; errors are swallowed. Never pass preferences, provider settings or
// keys as context.
void log_backend(std::string_view level, std::string_view target, std::string_view message,
                 const Json& context = nullptr) noexcept;

}  // namespace pt
