#pragma once
// The rule versions a clean job touched, for its history entry: one tally for the clean
// job, the one-click execution and every other job that writes history.
#include <optional>
#include <string>
#include <vector>

#include "lib/clean_history_records.hpp"

namespace pt {

// Counts one item of the pair (id, version) as stored, when both are present and
// neither is blank after trimming white space.
void count_rule_ref(std::vector<CleanHistoryRuleRef>& refs, const std::optional<std::string>& id,
                    const std::optional<std::string>& version);
// By count descending, then by rule id (bytes).
void sort_rule_refs(std::vector<CleanHistoryRuleRef>& refs);

// Over every item (removed or failed) with `rule_id` and `rule_version`: one reference
// per counted pair with its count, sorted.
template <class Item>
std::vector<CleanHistoryRuleRef> clean_rule_refs(const std::vector<Item>& items) {
  std::vector<CleanHistoryRuleRef> refs;
  for (const auto& item : items) count_rule_ref(refs, item.rule_id, item.rule_version);
  sort_rule_refs(refs);
  return refs;
}

}  // namespace pt
