#pragma once
// Looking up a finished scan (the results map first, then the stored files) and
// filtering it with the user's current exclusions.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "scanner/scan_result.hpp"
#include "state/guarded.hpp"

namespace pt {

struct Prefs;

using ScanResultStore = Guarded<std::map<std::string, std::shared_ptr<const ScanResult>>>;

// With an id: that entry of the map, else scan-results/{id}.json (an id that may not
// name a file gives none). Without: the map's entry with the greatest `scannedAt`,
// else last-scan.json. The lock is held only to copy the pointer out.
std::optional<ScanResult> find_scan_result(ScanResultStore& store,
                                           const std::optional<std::string>& scan_id);

// Puts `result` into the map under its own id (replacing an entry).
void store_scan_result(ScanResultStore& store, const ScanResult& result);

// Drops the categories "duplicates" and "photos", the items the preferences exclude and
// the categories left empty; recomputes every total. Answers the new totalCleanable.
std::uint64_t apply_scan_exclusions(ScanResult& result, const Prefs& prefs);

}  // namespace pt
