/*
 * Tallies how many items each rule version touched and orders the result; clean_rule_refs counts
 * item by item, then sorts once.
 */
#include "lib/clean_rule_refs.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace pt {

void count_rule_ref(std::vector<CleanHistoryRuleRef>& refs, const std::optional<std::string>& id,
                    const std::optional<std::string>& version) {
  if (!id || !version || trim_white_space(*id).empty() || trim_white_space(*version).empty())
    return;
  // Trimming serves only the blank test; pairs are compared and stored untrimmed, so "r1" and "r1
  // " are counted apart.
  auto it = std::find_if(refs.begin(), refs.end(), [&](const CleanHistoryRuleRef& r) {
    return r.rule_id == *id && r.rule_version == *version;
  });
  if (it == refs.end()) {
    refs.push_back({*id, *version, 1});
  } else {
    ++it->item_count;
  }
}

void sort_rule_refs(std::vector<CleanHistoryRuleRef>& refs, RuleRefOrder order) {
  std::stable_sort(refs.begin(), refs.end(),
                   [order](const CleanHistoryRuleRef& a, const CleanHistoryRuleRef& b) {
                     // Counts a:2, b:5, c:2 give b, a, c by count and a, b, c by id.
                     if (order == RuleRefOrder::by_count && a.item_count != b.item_count)
                       return a.item_count > b.item_count;
                     return a.rule_id < b.rule_id;
                   });
}

}  // namespace pt
