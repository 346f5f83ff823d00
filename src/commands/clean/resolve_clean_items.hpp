#pragma once
// Finding the requested items in the scan results held in memory.
#include <string>
#include <vector>

#include "scanner/scan_lookup.hpp"

namespace pt {

// Every stored result (in the map's order), every category, every item in stored
// order: an item is taken when its id is one of `ids` and was not taken before.
// Unknown ids are dropped.
std::vector<CleanItem> resolve_clean_items(const ScanResultStore& store,
                                           const std::vector<std::string>& ids);

}  // namespace pt
