#pragma once
// The verdict on one scan item or one one-click item: safe to clean, review first or
// do not clean, with confidence, reasons, warnings and a privacy note.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace pt {

enum class ItemRecommendation { safe_to_clean, review_first, do_not_clean };

// "safe-to-clean", "review-first", "do-not-clean".
std::string_view item_recommendation_text(ItemRecommendation recommendation);
std::optional<ItemRecommendation> item_recommendation_from_text(std::string_view text);

struct AiItemAnalysisResult {
  std::string item_id;
  std::string source;  // "local" or "ai"
  std::string summary;
  ItemRecommendation recommendation = ItemRecommendation::review_first;
  std::uint8_t confidence = 0;  // 0..100
  std::vector<std::string> reasons;
  std::vector<std::string> warnings;
  std::string privacy_note;

  bool operator==(const AiItemAnalysisResult&) const = default;
};

// Keys in field order.
Json item_analysis_result_to_json(const AiItemAnalysisResult& result);

}  // namespace pt
