/*
 * Notes whether the scan is already in memory, fetches it, stores it if it came from disk, then
 * filters the result that is returned. Finding nothing gives an empty optional.
 */
#include "commands/ai/scan_for_ai.hpp"

#include "scanner/scan_lookup.hpp"
#include "util/ids.hpp"

namespace pt {

std::optional<ScanResult> find_scan_result_for_ai(AppState& state,
                                                  const std::optional<std::string>& scan_id,
                                                  const Prefs& prefs) {
  ScanResultStore& store = *state.scan_results;
  bool in_map = false;
  if (scan_id) store.read([&](const auto& map) { in_map = map.contains(*scan_id); });
  // Only a UUID may name a stored file; any other unknown id finds nothing.
  if (scan_id && !in_map && !is_canonical_uuid(*scan_id)) return std::nullopt;
  bool map_empty = true;
  if (!scan_id) store.read([&](const auto& map) { map_empty = map.empty(); });
  auto found = find_scan_result(store, scan_id);
  if (!found) return std::nullopt;
  // Stored before the exclusions are applied, so the map keeps the full scan and a later call with
  // other exclusions starts from complete data.
  if ((scan_id && !in_map) || (!scan_id && map_empty)) store_scan_result(store, *found);
  apply_scan_exclusions(*found, prefs);
  return found;
}

}  // namespace pt
