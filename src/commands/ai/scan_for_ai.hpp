#pragma once
// The finished scan an AI analysis looks at: from the results map, else from its file
// (only for a scan id in UUID form), with the current exclusions applied.
#include <optional>
#include <string>

#include "lib/app_context.hpp"
#include "lib/prefs.hpp"
#include "scanner/scan_result.hpp"

namespace pt {

// Without an id the latest scan (map, else last-scan.json). A scan read from a file is
// put into the map unfiltered.
std::optional<ScanResult> find_scan_result_for_ai(AppState& state,
                                                  const std::optional<std::string>& scan_id,
                                                  const Prefs& prefs);

}  // namespace pt
