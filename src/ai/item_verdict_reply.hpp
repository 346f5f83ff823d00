#pragma once
// A provider's item verdict read from its chat body, repaired field by field from the
// local verdict, and bounded by the item's safety facts.
#include <string_view>

#include "ai/item_verdict.hpp"
#include "clean_plan/deep_clean_plan.hpp"
#include "scanner/clean_item.hpp"

namespace pt {

// Fails only when no reply text can be extracted ("AI 响应..." texts) or the narrowed
// text is not JSON ("AI 单项评价不是有效 JSON: {}").
Result<AiItemAnalysisResult> parse_item_analysis_reply(std::string_view body,
                                                       const std::string& item_id,
                                                       const AiItemAnalysisResult& local);

// A parsed "safe-to-clean" for an item that may not be raised to safe falls back to the
// local recommendation (never above "review-first"), takes the smaller confidence and
// gains the warning.
void bound_scan_item_verdict(AiItemAnalysisResult& verdict, const CleanItem& item,
                             const AiItemAnalysisResult& local);
void bound_plan_item_verdict(AiItemAnalysisResult& verdict, const DeepCleanItem& item,
                             const AiItemAnalysisResult& local);

}  // namespace pt
