#include "ai/item_verdict_prompt.hpp"

#include "ai/prompt/prompt_text.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::string_view kScanItemInstruction =
    "你是 Pellacor Tarnel 的本机磁盘清理单项危险信号复核器。只基于给定 JSON "
    "判断这个扫描项目是否命中危险信号。不要要求读取文件内容，不要假设文件内容，不要输出或推测完整路"
    "径。"
    "safety、rule.userRisk、rule.defaultSelected、rule.requiresConfirmation "
    "是安全边界。userFeedback "
    "只用于调整解释口吻和是否更强调人工确认；不能因为用户反馈把需要确认或高风险项目升级为 "
    "safe-to-clean。只把危险信号、保护规则、需用户确认、路径/"
    "类型异常作为降级依据；不要因为项目看起来属于安全库、常见缓存或默认勾选规则就证明它安全。safe-"
    "to-"
    "clean "
    "只表示没有发现已知危险信号，并且确定性规则本来允许它保留在当前选择中；它不是自动新增勾选授权"
    "。返回严格 JSON，不要 Markdown。字段必须为 summary, recommendation, confidence, reasons, "
    "warnings, privacyNote。recommendation 只能是 "
    "safe-to-clean、review-first、do-not-clean。confidence "
    "是 0-100 整数。privacyNote 必须说明本次只使用扫描摘要和 meta，未读取文件内容。";

constexpr std::string_view kPlanItemInstruction =
    "你是 Pellacor Tarnel 的一键清理单项危险信号复核器。只基于给定 JSON "
    "判断这个清理计划项目是否命中危险信号。不要要求读取文件内容，不要假设文件内容，不要输出或推测完"
    "整路径"
    "。risk、confidence、defaultSelected、requiresConfirmation、protected "
    "是安全边界。protected=true 或 "
    "risk=risky 不能推荐 safe-to-clean。userFeedback "
    "只用于调整解释口吻和是否更强调人工确认；不能因为用户反馈把 protected、risky "
    "或需确认项目升级为 "
    "safe-to-clean。只把危险信号、保护规则、需用户确认、路径/"
    "类型异常作为降级依据；不要因为项目看起来属于安全库、常见缓存或默认勾选规则就证明它安全。safe-"
    "to-"
    "clean "
    "只表示没有发现已知危险信号，并且确定性规则本来允许它保留在当前选择中；它不是自动新增勾选授权"
    "。返回严格 JSON，不要 Markdown。字段必须为 summary, recommendation, confidence, reasons, "
    "warnings, privacyNote。recommendation 只能是 "
    "safe-to-clean、review-first、do-not-clean。confidence "
    "是 0-100 整数。privacyNote 必须说明本次只使用一键清理摘要和 meta，未读取文件内容。";

template <class T>
SortedJson or_null(const std::optional<T>& value) {
  return value ? SortedJson(*value) : SortedJson(nullptr);
}

SortedJson meta_or_null(const std::optional<CleanItemMeta>& meta) {
  return meta ? sorted(item_meta_to_json(*meta)) : SortedJson(nullptr);
}

// Words split at runs of Unicode White_Space.
std::vector<std::string_view> white_space_words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t pos = 0, start = std::string_view::npos;
  while (pos < line.size()) {
    std::size_t at = pos;
    char32_t c = next_code_point(line, pos);
    if (is_white_space(c)) {
      if (start != std::string_view::npos) words.push_back(line.substr(start, at - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = at;
    }
  }
  if (start != std::string_view::npos) words.push_back(line.substr(start));
  return words;
}

bool looks_like_local_path(std::string_view word) {
  return word.starts_with("/") || word.starts_with("~/") ||
         word.find("/Users/") != std::string_view::npos ||
         word.find("/Library/") != std::string_view::npos;
}

}  // namespace

std::string redact_evidence_line(std::string_view line) {
  std::string out;
  bool in_path = false;
  for (auto word : white_space_words(line)) {
    // A path with blanks splits into several words; its later pieces hold a "/" too.
    bool replace =
        looks_like_local_path(word) || (in_path && word.find('/') != std::string_view::npos);
    in_path = replace;
    if (!out.empty()) out += ' ';
    out += replace ? std::string_view("[local-path]") : word;
  }
  return out;
}

SortedJson scan_item_payload(const ScanResult& scan, const Category& category,
                             const CleanItem& item, const AiFeedbackSummary& feedback) {
  SortedJson rule = {
      {"aiHint", first_code_points(item.rule_ai_hint.value_or(""), 200)},
      {"cleanupMode", or_null(item.cleanup_mode)},
      {"defaultSelected", or_null(item.default_selected)},
      {"description", first_code_points(item.rule_description.value_or(""), 160)},
      {"id", or_null(item.rule_id)},
      {"internalRisk", or_null(item.internal_risk)},
      {"regenerable", or_null(item.regenerable)},
      {"requiresConfirmation", or_null(item.requires_confirmation)},
      {"userRisk", or_null(item.user_risk)},
      {"version", or_null(item.rule_version)},
  };
  SortedJson facts = {
      {"app", or_null(item.app)},        {"copies", or_null(item.copies)},
      {"daysAgo", item.days_ago},        {"kind", item.kind},
      {"meta", meta_or_null(item.meta)}, {"name", prompt_name(item.name)},
      {"reason", or_null(item.reason)},  {"removable", item.removable},
      {"rule", std::move(rule)},         {"safety", std::string(safety_text(item.safety))},
      {"selectedByRule", item.selected}, {"size", item.size},
      {"source", or_null(item.source)},  {"stale", item.stale},
      {"type", or_null(item.type)},
  };
  return {
      {"category",
       {{"id", category.id},
        {"label", category.label},
        {"safety", std::string(safety_text(category.safety))},
        {"summary", category.ai_summary}}},
      {"item", std::move(facts)},
      {"scan", {{"scanId", scan.scan_id}, {"scannedAt", scan.scanned_at}}},
      {"userFeedback", user_feedback_prompt_json(feedback)},
  };
}

SortedJson plan_item_payload(const DeepCleanPlan& plan, const DeepCleanItem& item,
                             const AiFeedbackSummary& feedback) {
  SortedJson evidence = SortedJson::array();
  for (const auto& line : item.evidence) evidence.push_back(redact_evidence_line(line));
  SortedJson facts = {
      {"confidence", std::string(confidence_text(item.confidence))},
      {"defaultSelected", item.default_selected},
      {"evidence", std::move(evidence)},
      {"groupId", item.group_id},
      {"kind", item.kind},
      {"label", item.label},
      {"meta", meta_or_null(item.meta)},
      {"protected", item.is_protected},
      {"reason", item.reason},
      {"requiresConfirmation", item.requires_confirmation},
      {"risk", std::string(safety_text(item.risk))},
      {"rule", {{"id", or_null(item.rule_id)}, {"version", or_null(item.rule_version)}}},
      {"sizeBytes", item.size_bytes},
  };
  return {
      {"item", std::move(facts)},
      {"plan", {{"planId", plan.id}, {"scannedAt", plan.scanned_at}}},
      {"userFeedback", user_feedback_prompt_json(feedback)},
  };
}

std::string scan_item_prompt(const SortedJson& payload) {
  return std::string(kScanItemInstruction) + "\n\n" + to_compact(payload);
}

std::string plan_item_prompt(const SortedJson& payload) {
  return std::string(kPlanItemInstruction) + "\n\n" + to_compact(payload);
}

}  // namespace pt
