#pragma once
// What a running scan leaves out: its own tests on the lists handed to it (the
// preferences' tests for stored results are separate).
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_options.hpp"

namespace pt {

struct ScanExclusions {
  std::vector<std::string> excluded_paths;      // absolute: trimmed, blank dropped, "~" expanded
  std::vector<std::string> excluded_app_names;  // trimmed, lower-cased, never empty
};

// From the options' lists; an absent list counts as empty.
ScanExclusions make_scan_exclusions(const ScanOptions& options);

// Each entry trimmed and lower-cased; entries that end up empty are passed over.
std::vector<std::string> normalized_app_names(const std::vector<std::string>& names);

// The path equals an excluded path or lies under one (whole components).
bool is_path_excluded(const std::vector<std::string>& excluded, std::string_view path);

// `name` trimmed, trailing ".app" removed, lower-cased; `second` trimmed and
// lower-cased. A listed name matches when it equals either, or either contains it.
bool is_app_excluded(const std::vector<std::string>& names, std::string_view name,
                     std::string_view second = {});

}  // namespace pt
