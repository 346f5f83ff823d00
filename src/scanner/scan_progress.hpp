#pragma once
// "scan-progress" events: the payload, and the context through which the index walk
// and every category builder report.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "lib/events.hpp"

namespace pt {

inline constexpr const char* kScanProgressEvent = "scan-progress";

struct ScanProgressEvent {
  std::string scan_id;
  std::string phase;  // "filesystem", a category id or "done"
  float progress = 0.0f;
  std::uint64_t files_scanned = 0;
  std::uint64_t bytes_found = 0;
  std::optional<std::string> current_path;  // display form
};

// Compact payload, members in declaration order; a progress that is not finite is null.
Json scan_progress_event_to_json(const ScanProgressEvent& event);

class RecordedProgress;

// Created once per scan by the driver and lent to everything that reports.
struct ScanProgressContext {
  std::shared_ptr<EventSink> events;
  std::string scan_id;
  // Set: events are kept there instead of sent (a category built beside others).
  std::shared_ptr<RecordedProgress> recorded = nullptr;
};

// False when the event could not be delivered (a recorded event always is).
bool emit_scan_progress(const ScanProgressContext& context,
                        const ScanProgressEvent& event) noexcept;

// Builds the event with the context's scan id and emits it; a failed emit is dropped.
void report_category_progress(const ScanProgressContext& context, const std::string& phase,
                              std::uint64_t files_scanned, std::uint64_t bytes_found,
                              std::optional<std::string> current_path, float progress) noexcept;

// start + span * min(1, done / total), in 32-bit arithmetic; total 0 counts as 1.
float progress_along(float start, float span, std::uint64_t done, std::uint64_t total);

}  // namespace pt
