#pragma once
// Path and pattern tests of the cleanup rules (also used by their validation).
#include <optional>
#include <string>
#include <string_view>

namespace pt {

// The text contains "*", "?" or "[".
bool has_glob_chars(std::string_view text);
// Every trailing "/**" removed, then every trailing "/*", then a leading "~" expanded.
std::string strip_glob_suffix(std::string_view pattern);
// Lossy UTF-8 text, "\" turned into "/", trailing "/" removed (never below one character).
std::string normalize_separators(std::string_view path);
// `expand_tilde`, then `normalize_separators`.
std::string normalize_pattern_path(std::string_view pattern);
// Glob match; a pattern that does not compile matches nothing; a pattern starting with
// "**/" is tried again without those three characters.
bool glob_matches(std::string_view text, std::string_view pattern);
// Glob patterns match the full normalised path; literal patterns match the path itself
// and everything under it (whole components).
bool path_matches_pattern(std::string_view path, std::string_view pattern);

}  // namespace pt
