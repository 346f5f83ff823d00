#include "ai/item_verdict_reply.hpp"

#include <algorithm>

#include "ai/ai_reply_json.hpp"
#include "ai/ai_response.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

const Json* member(const Json& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto it = value.find(key);
  return it == value.end() ? nullptr : &*it;
}

// A non-blank string, untrimmed.
std::optional<std::string> filled_text(const Json& value, const char* key) {
  const Json* v = member(value, key);
  if (!v || !v->is_string()) return std::nullopt;
  const auto& text = v->get_ref<const std::string&>();
  if (trim_white_space(text).empty()) return std::nullopt;
  return text;
}

// Only whole numbers written without point or exponent count; nlohmann reads those
// as integers, the others as floating point.
std::optional<std::uint8_t> confidence_value(const Json& value) {
  const Json* v = member(value, "confidence");
  if (!v) return std::nullopt;
  if (v->is_number_unsigned())
    return static_cast<std::uint8_t>(std::min<std::uint64_t>(v->get<std::uint64_t>(), 100));
  if (v->is_number_integer() && v->get<std::int64_t>() >= 0)
    return static_cast<std::uint8_t>(std::min<std::int64_t>(v->get<std::int64_t>(), 100));
  return std::nullopt;
}

// The local recommendation, but a parsed "safe-to-clean" that is bounded never stays
// "safe-to-clean": an item that needs confirmation is at best "review-first".
void apply_bound(AiItemAnalysisResult& verdict, const AiItemAnalysisResult& local,
                 const char* warning) {
  verdict.recommendation = local.recommendation == ItemRecommendation::safe_to_clean
                               ? ItemRecommendation::review_first
                               : local.recommendation;
  verdict.confidence = std::min(verdict.confidence, local.confidence);
  verdict.warnings.emplace_back(warning);
}

}  // namespace

Result<AiItemAnalysisResult> parse_item_analysis_reply(std::string_view body,
                                                       const std::string& item_id,
                                                       const AiItemAnalysisResult& local) {
  auto reply = extract_ai_reply_text(body);
  if (!reply) return fail(reply.error());
  std::string_view text = *reply;
  if (auto object = find_json_object(text)) text = *object;
  auto parsed = parse_json(text);
  if (!parsed) return fail("AI 单项评价不是有效 JSON: " + parsed.error().message);
  const Json& value = *parsed;

  AiItemAnalysisResult out;
  out.item_id = item_id;
  out.source = "ai";
  out.summary = filled_text(value, "summary").value_or(local.summary);
  const Json* recommendation = member(value, "recommendation");
  std::optional<ItemRecommendation> named;
  if (recommendation && recommendation->is_string())
    named = item_recommendation_from_text(recommendation->get_ref<const std::string&>());
  out.recommendation = named.value_or(local.recommendation);
  out.confidence = confidence_value(value).value_or(local.confidence);
  out.reasons = read_text_list_field(value, "reasons");
  if (out.reasons.empty()) out.reasons = local.reasons;
  out.warnings = read_text_list_field(value, "warnings");
  out.privacy_note = filled_text(value, "privacyNote")
                         .value_or("本次只使用扫描摘要、规则和 meta 信息，未读取文件内容。");
  return out;
}

void bound_scan_item_verdict(AiItemAnalysisResult& verdict, const CleanItem& item,
                             const AiItemAnalysisResult& local) {
  if (verdict.recommendation != ItemRecommendation::safe_to_clean) return;
  if (item.safety == Safety::risky || !item.removable || item.requires_confirmation.value_or(false))
    apply_bound(verdict, local, "AI 不能把需确认、不可移除或高风险项目升级为安全项。");
}

void bound_plan_item_verdict(AiItemAnalysisResult& verdict, const DeepCleanItem& item,
                             const AiItemAnalysisResult& local) {
  if (verdict.recommendation != ItemRecommendation::safe_to_clean) return;
  if (item.is_protected || item.risk == Safety::risky || item.requires_confirmation)
    apply_bound(verdict, local, "AI 不能把保护、高风险或需确认项目升级为安全项。");
}

}  // namespace pt
