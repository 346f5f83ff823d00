/*
 * Copies the wanted items out of the stored scan results, so the caller's list follows the store's
 * order and not the order of the ids.
 */
#include "commands/clean/resolve_clean_items.hpp"

#include <set>

namespace pt {

std::vector<CleanItem> resolve_clean_items(const ScanResultStore& store,
                                           const std::vector<std::string>& ids) {
  // Only the pointers are copied under the lock; the walk runs after it.
  std::vector<std::shared_ptr<const ScanResult>> results;
  // The copied shared pointers keep each result alive even if the store drops it during the walk.
  store.read([&](const auto& map) {
    for (const auto& [id, result] : map) results.push_back(result);
  });
  const std::set<std::string> wanted(ids.begin(), ids.end());
  // An id found in two results is copied once, from the first one.
  std::set<std::string> taken;
  std::vector<CleanItem> out;
  for (const auto& result : results) {
    if (!result) continue;
    for (const auto& category : result->categories)
      for (const auto& item : category.items)
        if (wanted.count(item.id) && taken.insert(item.id).second) out.push_back(item);
  }
  return out;
}

}  // namespace pt
