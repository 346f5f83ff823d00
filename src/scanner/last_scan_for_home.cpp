/*
 * Applies the current exclusions to the stored scan before summarizing it, so changed preferences
 * show without a new scan; failing to store the summary does not keep it from being returned.
 */
#include "scanner/last_scan_for_home.hpp"

#include "lib/prefs_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "scanner/stored_scan_results.hpp"

namespace pt {

std::optional<LastScanSummary> last_scan_for_home(const AppContext& ctx) {
  if (auto last = load_last_scan()) {
    apply_scan_exclusions(*last, load_prefs_or_default(ctx));
    LastScanSummary summary = summarize_scan_result(*last);
    (void)write_last_scan_summary(summary);
    return summary;
  }
  return load_last_scan_summary();
}

}  // namespace pt
