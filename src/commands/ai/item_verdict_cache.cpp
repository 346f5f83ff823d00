/*
 * Keeps item verdicts in a guarded map under a key joined from owner id and item id, and gives
 * readers their own copy.
 */
#include "commands/ai/item_verdict_cache.hpp"

namespace pt {

std::string item_verdict_key(const std::string& owner_id, const std::string& item_id) {
  return owner_id + ":" + item_id;
}

void cache_item_analysis(ItemVerdictCache& cache, const std::string& key,
                         const AiItemAnalysisResult& verdict) {
  // Copied before the update, whose callback then only moves a pointer; an existing key gets the
  // new verdict.
  auto copy = std::make_shared<const AiItemAnalysisResult>(verdict);
  cache.update([&](auto& map) { map[key] = std::move(copy); });
}

std::optional<AiItemAnalysisResult> cached_item_analysis(ItemVerdictCache& cache,
                                                         const std::string& key) {
  std::optional<AiItemAnalysisResult> found;
  cache.read([&](auto& map) {
    auto it = map.find(key);
    if (it != map.end()) found = *it->second;
  });
  return found;
}

}  // namespace pt
