#pragma once
// The rule versions a clean job touched, for its history entry.
#include <vector>

#include "commands/storage/clean_history_records.hpp"
#include "scanner/clean_item.hpp"

namespace pt {

// Over every item (removed or failed): an item counts when its rule id and version are
// both present and not blank; each (id, version) pair as stored becomes one reference
// with its count, sorted by count descending, then by rule id (bytes).
std::vector<CleanHistoryRuleRef> clean_rule_refs(const std::vector<CleanItem>& items);

}  // namespace pt
