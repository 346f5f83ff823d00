#pragma once
// What the scan driver lends to the index walk and to every category builder: the
// roots, the exclusions and flags, the cancel flag, the progress context, the counters
// of files and bytes found, and the permission diagnostics.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "apps/app_bundle_info.hpp"
#include "platform/plist_reader.hpp"
#include "platform/system_roots.hpp"
#include "scanner/scan_exclusions.hpp"
#include "scanner/scan_progress.hpp"
#include "scanner/scan_result.hpp"
#include "state/app_state.hpp"
#include "util/saturating.hpp"
#include "util/tree_walk.hpp"

namespace pt {

struct ScanCounters {
  std::uint64_t files = 0;
  std::uint64_t bytes = 0;

  // One more item of `size` bytes.
  void add_item(std::uint64_t size) {
    files = saturating_add(files, 1);
    bytes = saturating_add(bytes, size);
  }
};

struct ScanContext {
  std::vector<std::string> roots;  // absolute folders the scan covers
  ScanExclusions exclusions;
  bool include_hidden = false;
  bool aggressive = false;
  CancelFlag cancel;  // null: never cancelled
  ScanProgressContext progress;
  ScanCounters counters;
  ScanPermissionDiagnostics diagnostics;
  SystemRoots system_roots;            // where /private/var/folders and the like resolve
  std::shared_ptr<PlistReader> plist;  // null: the libplist reader
  unsigned walk_threads = default_walk_threads();

  bool cancelled() const { return cancel && cancel->load(std::memory_order_relaxed); }
  // A "scan-progress" event with the current counters.
  void report(const std::string& phase, float progress_value,
              std::optional<std::string> current_path) const {
    report_category_progress(progress, phase, counters.files, counters.bytes,
                             std::move(current_path), progress_value);
  }
  // The installed application bundles (/Applications, then ~/Applications).
  std::vector<AppBundleInfo> installed_apps() const;
};

}  // namespace pt
