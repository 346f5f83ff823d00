#include "ai/local_item_verdict.hpp"

#include <algorithm>

#include "ai/default_item_reason.hpp"

namespace pt {

AiItemAnalysisResult local_item_verdict(const CleanItem& item) {
  AiItemAnalysisResult out;
  out.item_id = item.id;
  out.source = "local";
  if (item.safety == Safety::risky) {
    out.recommendation = ItemRecommendation::do_not_clean;
    out.summary = item.name + " 风险较高，不建议作为一键清理项目。";
  } else if (item.safety == Safety::safe && item.selected && item.removable) {
    out.recommendation = ItemRecommendation::safe_to_clean;
    out.summary = item.name + " 未发现明显危险信号，是否选择仍以规则默认状态和用户确认结果为准。";
  } else {
    out.recommendation = ItemRecommendation::review_first;
    out.summary = item.name + " 需要先确认来源和用途，再决定是否清理。";
  }
  out.confidence = item.safety == Safety::safe ? 76 : 55;
  out.reasons.push_back(item.reason ? *item.reason : default_item_reason(item));
  if (item.rule_description && !item.rule_description->empty())
    out.reasons.push_back(*item.rule_description);
  if (item.safety != Safety::safe || item.requires_confirmation.value_or(false))
    out.warnings.emplace_back(kScanItemConfirmWarning);
  out.privacy_note = "本地评价只使用扫描摘要、规则和 meta 信息，未读取文件内容。";
  return out;
}

AiItemAnalysisResult local_plan_item_verdict(const DeepCleanItem& item) {
  AiItemAnalysisResult out;
  out.item_id = item.id;
  out.source = "local";
  if (item.is_protected || item.risk == Safety::risky) {
    out.recommendation = ItemRecommendation::do_not_clean;
    out.summary = item.label + " 不适合自动加入一键清理。";
  } else if (item.risk == Safety::safe && item.default_selected) {
    out.recommendation = ItemRecommendation::safe_to_clean;
    out.summary = item.label + " 未发现明显危险信号，是否选择仍以规则默认状态和用户确认结果为准。";
  } else {
    out.recommendation = ItemRecommendation::review_first;
    out.summary = item.label + " 需要先确认后再加入一键清理。";
  }
  out.confidence = item.risk == Safety::safe ? 76 : 55;
  out.reasons.push_back(item.reason);
  auto evidence_count = std::min<std::size_t>(item.evidence.size(), 3);
  out.reasons.insert(out.reasons.end(), item.evidence.begin(),
                     item.evidence.begin() + static_cast<std::ptrdiff_t>(evidence_count));
  if (item.risk != Safety::safe || item.requires_confirmation)
    out.warnings.emplace_back(kPlanItemConfirmWarning);
  out.privacy_note = "本地评价只使用一键清理摘要、规则和 meta 信息，未读取文件内容。";
  return out;
}

}  // namespace pt
