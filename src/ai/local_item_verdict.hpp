#pragma once
// The verdicts made from an item's own facts (safety, selection, flags, rule), before
// and instead of a provider's answer.
#include "ai/item_verdict.hpp"
#include "clean_plan/deep_clean_plan.hpp"
#include "scanner/clean_item.hpp"

namespace pt {

inline constexpr const char* kScanItemConfirmWarning =
    "该项目需要用户确认，清理前请查看路径和用途。";
inline constexpr const char* kPlanItemConfirmWarning = "该项目需要用户确认，一键清理前请查看用途。";

AiItemAnalysisResult local_item_verdict(const CleanItem& item);
AiItemAnalysisResult local_plan_item_verdict(const DeepCleanItem& item);

}  // namespace pt
