/*
 * Gathers what the home view shows into one JSON object, reading preferences first because the
 * cached copy is set from them. The last scan comes from the full stored result when it loads,
 * which also refreshes the summary file, and from that summary otherwise. A missing scan becomes
 * null rather than an error.
 */
#include "commands/shell/app_snapshot.hpp"

#include "lib/permission_probes.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "scanner/stored_scan_results.hpp"
#include "system_optimization/disk_usage.hpp"
#include "zorv_overview/zorv_overview_writer.hpp"

namespace pt {

std::optional<LastScanSummary> snapshot_last_scan(const AppContext& ctx) {
  // last-scan.json under the current exclusions (and the summary file rewritten from
  // it), else last-scan-summary.json as it is.
  if (auto last = load_last_scan()) {
    apply_scan_exclusions(*last, load_prefs_or_default(ctx));
    LastScanSummary summary = summarize_scan_result(*last);
    store_last_scan_summary(summary);
    return summary;
  }
  return load_last_scan_summary();
}

Json build_app_snapshot(AppContext& ctx) {
  Prefs prefs = load_prefs_or_default(ctx);
  set_cached_prefs(*ctx.state, prefs);
  DiskUsage disk = read_disk_usage();
  PermissionState permissions = check_permission_probes(ctx.roots);
  auto last_scan = snapshot_last_scan(ctx);

  Json out = Json::object();
  out["disk"] = disk_usage_to_json(disk);
  out["permissions"] = permission_state_to_json(permissions);
  out["prefs"] = prefs_to_json(prefs);
  out["lastScan"] = last_scan ? last_scan_summary_to_json(*last_scan) : Json(nullptr);
  // Called once the four fields above are in place, since it is handed the same object.
  write_zorv_overview(out, std::nullopt);
  return out;
}

}  // namespace pt
