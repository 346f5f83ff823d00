/*
 * Serves finished scans from a locked map of shared immutable results, and turns to the stored
 * files when the map has no match.
 */
#include "scanner/scan_lookup.hpp"

#include "scanner/stored_scan_results.hpp"

namespace pt {

std::optional<ScanResult> find_scan_result(ScanResultStore& store,
                                           const std::optional<std::string>& scan_id) {
  std::shared_ptr<const ScanResult> found;
  store.read([&](const auto& map) {
    if (scan_id) {
      if (auto it = map.find(*scan_id); it != map.end()) found = it->second;
      return;
    }
    for (const auto& [id, result] : map) {
      // The times are compared as text, and on a tie the lower id wins.
      if (!found || result->scanned_at > found->scanned_at) found = result;
    }
  });
  if (found) return *found;
  return scan_id ? load_stored_scan_result(*scan_id) : load_last_scan();
}

void store_scan_result(ScanResultStore& store, const ScanResult& result) {
  // The full copy is made before the lock is taken.
  auto copy = std::make_shared<const ScanResult>(result);
  store.update([&](auto& map) { map[copy->scan_id] = copy; });
}

}  // namespace pt
