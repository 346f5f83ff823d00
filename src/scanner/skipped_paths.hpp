#pragma once
// The scan's record of paths it was refused: a saturating count and the first eight
// distinct paths in display form.
#include <string>

#include "scanner/scan_result.hpp"

namespace pt {

void record_skipped_path(ScanPermissionDiagnostics& diagnostics, const std::string& path);

}  // namespace pt
