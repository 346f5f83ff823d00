#pragma once
// The rule versions a job touched, for its history entry: one tally for the clean job,
// the one-click execution, the uninstaller and every other job that writes history.
#include <optional>
#include <string>
#include <vector>

#include "lib/clean_history_records.hpp"

namespace pt {

// Counts one item of the pair (id, version) as stored, when both are present and
// neither is blank after trimming white space.
void count_rule_ref(std::vector<CleanHistoryRuleRef>& refs, const std::optional<std::string>& id,
                    const std::optional<std::string>& version);
enum class RuleRefOrder {
  by_count,  // by count descending, then by rule id (bytes)
  by_id,     // by rule id (bytes), pairs of one id in the order met
};
void sort_rule_refs(std::vector<CleanHistoryRuleRef>& refs, RuleRefOrder order);

// Over the given items (the clean jobs pass every item, removed or failed; the
// uninstaller the removed ones) with `rule_id` and `rule_version`: one reference per
// counted pair with its count, sorted.
template <class Item>
std::vector<CleanHistoryRuleRef> clean_rule_refs(const std::vector<Item>& items,
                                                 RuleRefOrder order = RuleRefOrder::by_count) {
  std::vector<CleanHistoryRuleRef> refs;
  for (const auto& item : items) count_rule_ref(refs, item.rule_id, item.rule_version);
  sort_rule_refs(refs, order);
  return refs;
}

}  // namespace pt
