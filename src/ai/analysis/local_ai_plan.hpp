#pragma once
// The rule-based cleaning recommendation: the answer when no provider is usable and
// the baseline a provider's reply is merged with. Also the item helpers the prompt and
// the reply parser share with it.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "ai/analysis/ai_analysis_result.hpp"
#include "ai/default_item_reason.hpp"
#include "lib/prefs.hpp"
#include "scanner/scan_result.hpp"

namespace pt {

// The size the message asks to free (its first number; "tb", "mb", else gibibytes), 0
// when it names none.
std::uint64_t message_size_target(std::string_view message);
AiAnalysisResult build_local_ai_plan(std::string_view message,
                                     const std::vector<Category>& categories, const Prefs& prefs);

// An item's own reason when it has one, else the default reason.
std::string item_reason(const CleanItem& item);
bool is_developer_item(const CleanItem& item);
// Every item the preferences do not exclude, by id (a later duplicate wins).
std::map<std::string, const CleanItem*> index_items_by_id(const std::vector<Category>& categories,
                                                          const Prefs& prefs);
std::uint64_t sum_item_sizes(const std::vector<std::string>& ids,
                             const std::map<std::string, const CleanItem*>& index);
// The recommendation entry of an item: id, name, size, safety and `reason`.
AiRecommendationItem recommendation_item(const CleanItem& item, std::string reason);

}  // namespace pt
