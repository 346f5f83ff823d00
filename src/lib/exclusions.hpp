#pragma once
// The preference exclusion tests: paths compared by whole components (the written
// path and its canonical form), application names lower-cased and matched as
// substrings. Plain functions, callable from any thread; they never fail.
#include <optional>
#include <string>
#include <vector>

namespace pt {

struct Prefs;

// True when `path` (absolute), or its canonical form, equals or lies under one of the
// entries (trimmed, "~" expanded, not resolved). Blank entries match nothing.
bool path_in_excluded_paths(const std::string& path, const std::vector<std::string>& entries);

// True when an entry matches the first name (equal, or contained in it) or is
// contained in the second name. ".app" endings (small letters) are dropped from the
// first name and the entries, not from the second name.
bool app_in_excluded_apps(const std::string& name, const std::optional<std::string>& second_name,
                          const std::vector<std::string>& entries);

// A scan item by its path (display form, "~/" allowed) and its application name.
bool is_item_excluded(const std::string& item_path, const std::optional<std::string>& item_app,
                      const Prefs& prefs);

}  // namespace pt
