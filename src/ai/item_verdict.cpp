#include "ai/item_verdict.hpp"

namespace pt {

std::string_view item_recommendation_text(ItemRecommendation recommendation) {
  switch (recommendation) {
    case ItemRecommendation::safe_to_clean:
      return "safe-to-clean";
    case ItemRecommendation::review_first:
      return "review-first";
    case ItemRecommendation::do_not_clean:
      return "do-not-clean";
  }
  return "review-first";
}

std::optional<ItemRecommendation> item_recommendation_from_text(std::string_view text) {
  for (auto r : {ItemRecommendation::safe_to_clean, ItemRecommendation::review_first,
                 ItemRecommendation::do_not_clean})
    if (item_recommendation_text(r) == text) return r;
  return std::nullopt;
}

Json item_analysis_result_to_json(const AiItemAnalysisResult& result) {
  Json out = Json::object();
  out["itemId"] = result.item_id;
  out["source"] = result.source;
  out["summary"] = result.summary;
  out["recommendation"] = std::string(item_recommendation_text(result.recommendation));
  out["confidence"] = static_cast<unsigned>(result.confidence);
  out["reasons"] = result.reasons;
  out["warnings"] = result.warnings;
  out["privacyNote"] = result.privacy_note;
  return out;
}

}  // namespace pt
