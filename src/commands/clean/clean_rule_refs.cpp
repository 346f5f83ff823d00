/*
 * Tallies items by rule id and version, then orders the tallies for the history entry. Items
 * lacking either value, or with a blank one, are left out.
 */
#include "commands/clean/clean_rule_refs.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace pt {

std::vector<CleanHistoryRuleRef> clean_rule_refs(const std::vector<CleanItem>& items) {
  std::vector<CleanHistoryRuleRef> refs;
  for (const auto& item : items) {
    if (!item.rule_id || !item.rule_version || trim_white_space(*item.rule_id).empty() ||
        trim_white_space(*item.rule_version).empty())
      continue;
    // Pairs are compared untrimmed, so ids differing only in surrounding spaces get separate
    // tallies.
    auto it = std::find_if(refs.begin(), refs.end(), [&](const CleanHistoryRuleRef& r) {
      return r.rule_id == *item.rule_id && r.rule_version == *item.rule_version;
    });
    if (it == refs.end()) {
      refs.push_back({*item.rule_id, *item.rule_version, 1});
    } else {
      ++it->item_count;
    }
  }
  // Equal counts of one rule in different versions keep the order in which they were first met:
  // a/1, b/1, a/2, b/1 gives b/1 with 2, then a/1, then a/2.
  std::stable_sort(refs.begin(), refs.end(),
                   [](const CleanHistoryRuleRef& a, const CleanHistoryRuleRef& b) {
                     if (a.item_count != b.item_count) return a.item_count > b.item_count;
                     return a.rule_id < b.rule_id;
                   });
  return refs;
}

}  // namespace pt
