#pragma once
// The scan's record of paths it was refused: a saturating count and the first eight
// distinct paths in display form.
#include <cstddef>
#include <string>

#include "scanner/scan_result.hpp"

namespace pt {

inline constexpr std::size_t kSkippedPathsKept = 8;

void record_skipped_path(ScanPermissionDiagnostics& diagnostics, const std::string& path);

// Adds what `later` recorded after what `diagnostics` holds, as if its paths had been
// recorded here one after another: its first eight distinct paths are all that can
// still reach the list.
void append_skipped_paths(ScanPermissionDiagnostics& diagnostics,
                          const ScanPermissionDiagnostics& later);

}  // namespace pt
