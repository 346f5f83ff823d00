#pragma once
// The scan job that start_scan hands to the blocking pool: starts the AI worker when a
// provider was chosen, runs the scan, removes the cancel flag, then either announces
// the cancellation or keeps, writes and announces the result; what the scan left to free
// is released only then.
#include <functional>
#include <optional>
#include <string>

#include "lib/ai_provider_config.hpp"
#include "lib/app_context.hpp"
#include "lib/prefs.hpp"
#include "scanner/smart_scan.hpp"

namespace pt {

using SmartScanFn =
    std::function<ScanOutcome(const AppContext&, const std::string&, const ScanOptions&,
                              std::optional<AiBatchSender>, const CancelFlag&, ScanMemory&)>;

struct ScanJob {
  std::string scan_id;
  Prefs prefs;
  ScanOptions options;  // completed by start_scan
  CancelFlag cancel;
  std::optional<AiProviderConfig> provider;
  // The scan itself; tests replace it.
  SmartScanFn scan = run_smart_scan;
};

// Never throws. A scan that fails is logged ("Scan failed") and announced as
// "scan-cancelled", so the page never waits forever; nothing is stored.
void run_scan_job(const AppContext& ctx, ScanJob job) noexcept;

Json scan_cancelled_event(const ScanCancelled& cancelled);

}  // namespace pt
