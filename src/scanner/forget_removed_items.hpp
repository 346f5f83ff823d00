#pragma once
// After a clean or a one-click run: the scan results, held and stored, forget what
// was removed, so a reload or Refresh never offers a cleaned item again.
#include <string>
#include <vector>

#include "scanner/scan_lookup.hpp"

namespace pt {

// Drops every item whose path is one of `removed` or lies below one (absolute paths,
// whole components), then the categories left empty; recomputes the totals and
// totalCleanable. True when anything was dropped.
bool drop_removed_items(ScanResult& result, const std::vector<std::string>& removed);

// Applies drop_removed_items to every result held in `store` and to the stored
// last-scan.json, scan-results/{scanId}.json and last-scan-summary.json; files keep
// their format and are rewritten only when something changed. `removed` may hold
// display paths ("~/…"). Errors of the file writes are logged.
void forget_removed_items(ScanResultStore& store, const std::vector<std::string>& removed);

}  // namespace pt
