#pragma once
// The home view's one answer: disk usage of "/", the Full Disk Access state, the
// preferences (keys included, as get_prefs answers them) and the last scan.
#include <optional>

#include "lib/app_context.hpp"
#include "scanner/last_scan_summary.hpp"

namespace pt {

// The last scan for the home view; none when there is no scan.
std::optional<LastScanSummary> snapshot_last_scan(const AppContext& ctx);

// Loads the preferences (defaults when they cannot be loaded) and caches them, then
// reads the disk, probes and the last scan. Never fails.
Json build_app_snapshot(AppContext& ctx);

}  // namespace pt
