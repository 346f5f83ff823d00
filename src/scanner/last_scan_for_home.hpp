#pragma once
// The last scan as the home view shows it.
#include <optional>

#include "lib/app_context.hpp"
#include "scanner/last_scan_summary.hpp"

namespace pt {

// last-scan.json filtered by the current preferences, with last-scan-summary.json
// rewritten from it; else last-scan-summary.json as stored; else none.
std::optional<LastScanSummary> last_scan_for_home(const AppContext& ctx);

}  // namespace pt
