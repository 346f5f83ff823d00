#include "scanner/skipped_paths.hpp"

#include <algorithm>

#include "util/app_paths.hpp"
#include "util/saturating.hpp"

namespace pt {

void record_skipped_path(ScanPermissionDiagnostics& diagnostics, const std::string& path) {
  diagnostics.permission_denied_count = saturating_add(diagnostics.permission_denied_count, 1);
  auto& list = diagnostics.skipped_paths;
  if (list.size() >= 8) return;
  std::string shown = display_path(path);
  if (std::find(list.begin(), list.end(), shown) == list.end()) list.push_back(std::move(shown));
}

}  // namespace pt
