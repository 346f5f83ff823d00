/*
 * Builds progress events and delivers them either to a recorder or to the live event sink.
 * Category reports pass through the same emit function as other events, so the choice of
 * destination is made in one place. Failures end here and never reach the scan as exceptions.
 */
#include "scanner/scan_progress.hpp"

#include <algorithm>

#include "scanner/recorded_progress.hpp"

namespace pt {

Json scan_progress_event_to_json(const ScanProgressEvent& event) {
  Json j = Json::object();
  j["scanId"] = event.scan_id;
  j["phase"] = event.phase;
  j["progress"] = progress_value(event.progress);
  j["filesScanned"] = event.files_scanned;
  j["bytesFound"] = event.bytes_found;
  j["currentPath"] = event.current_path ? Json(*event.current_path) : Json(nullptr);
  return j;
}

bool emit_scan_progress(const ScanProgressContext& context,
                        const ScanProgressEvent& event) noexcept {
  try {
    // The recorder takes precedence: when it is set, the sink is not used even if present.
    if (context.recorded) {
      context.recorded->keep(event);
      return true;
    }
    if (!context.events) return false;
    return emit_event(*context.events, kScanProgressEvent, scan_progress_event_to_json(event));
  } catch (...) {
    return false;
  }
}

void report_category_progress(const ScanProgressContext& context, const std::string& phase,
                              std::uint64_t files_scanned, std::uint64_t bytes_found,
                              std::optional<std::string> current_path, float progress) noexcept {
  try {
    // Copying the strings can throw, so the event is built inside the try block.
    ScanProgressEvent e{context.scan_id, phase,       progress,
                        files_scanned,   bytes_found, std::move(current_path)};
    emit_scan_progress(context, e);
  } catch (...) {
    // Reporting never fails the scan.
  }
}

float progress_along(float start, float span, std::uint64_t done, std::uint64_t total) {
  // With start 0.1, span 0.4, done 50 and total 200, the fraction is 0.25 and the result about
  // 0.2. A count that overruns its total is held at the end of the span, 0.5.
  float fraction = static_cast<float>(done) / static_cast<float>(total ? total : 1);
  return start + span * std::min(fraction, 1.0f);
}

}  // namespace pt
