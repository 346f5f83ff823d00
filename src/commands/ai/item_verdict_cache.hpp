#pragma once
// The two in-memory verdict caches of AppState ("scanId:itemId", "planId:itemId").
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ai/item_verdict.hpp"
#include "state/guarded.hpp"

namespace pt {

using ItemVerdictCache =
    Guarded<std::map<std::string, std::shared_ptr<const AiItemAnalysisResult>>>;

std::string item_verdict_key(const std::string& owner_id, const std::string& item_id);

void cache_item_analysis(ItemVerdictCache& cache, const std::string& key,
                         const AiItemAnalysisResult& verdict);

// The entry; nullopt when none.
std::optional<AiItemAnalysisResult> cached_item_analysis(ItemVerdictCache& cache,
                                                         const std::string& key);

}  // namespace pt
