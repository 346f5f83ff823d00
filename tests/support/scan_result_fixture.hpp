#pragma once
// Small hand-made scan results for the tests of stored results, lookup and export.
#include <string>

#include "scanner/scan_result.hpp"

namespace pt::test {

// One item at `home_relative` (below the test's home folder) in category `category`.
CleanItem sample_item(const std::string& category, const std::string& home_relative,
                      std::uint64_t size, bool selected, const std::string& app = "");

// Recomputes count and the three sizes of every category and the total.
void recompute_totals(ScanResult& result);

// Two categories (system-cache with two items, large-files with one under ~/Downloads).
ScanResult sample_scan_result(const std::string& scan_id,
                              const std::string& scanned_at = "2026-05-06T08:09:10.123+00:00");

}  // namespace pt::test
