/*
 * Turns a scan, its local plan and the user's message into the prompt text for the analysis.
 * Candidates are filtered, ranked and cut first; each then gets a key from its position, and the
 * plan's ids are rewritten to those keys. The reply parser calls collect_ai_candidates again to
 * turn keys back into ids, so the selection must give the same order for the same input.
 */
#include "ai/analysis/scan_ai_prompt.hpp"

#include <algorithm>
#include <map>
#include <set>

#include "ai/prompt/prompt_text.hpp"
#include "lib/exclusions.hpp"

namespace pt {

// The names in this text are a contract. candidateItems, k, localPlan, rule and userFeedback are
// payload keys written below, and reply fields such as recommendedItemIds and riskWarnings are
// looked up by name in parse_scan_ai_reply, so renaming one side alone breaks the match.
const char* const kScanAiInstruction =
    "你是 Pellacor Tarnel 的本机磁盘清理分析器。只基于给定 JSON 回答，不要编造不存在的文件。只能从 "
    "candidateItems 里的 k 选择 recommendedItemIds 和 "
    "excludedItemIds，不要返回文件路径。规则库是最严格的安全基线，localPlan.recommendedItemIds "
    "已由本地规则确认，最终建议必须保留这些项目。rule.defaultSelected=false 或 rule.userRisk 不是 "
    "recommended 的项目不能被升级为安全项；如果额外推荐 careful/needsReview "
    "项，必须说明需要用户确认。userFeedback "
    "只用于调整推荐排序、解释口吻和是否提示人工确认；如果用户反馈和安全规则冲突，必须优先遵守安全规"
    "则。优先推荐 safety=safe、selectedByRule=true、rule.regenerable=true "
    "或长期未使用项目；不要推荐 "
    "risky 项，除非用户明确要求。返回严格 JSON，不要 Markdown，不要解释过程。字段必须为 summary, "
    "recommendedItemIds, excludedItemIds, riskWarnings, reasoning, targetFreedBytes, "
    "requiresUserReview, items。reasoning 必须是字符串数组。items 里的 itemId 必须使用 "
    "candidateItems 的 k，label 用中文简洁说明，reason 解释为什么推荐或为什么需要确认。";

namespace {

constexpr std::size_t kCandidateLimit = 20;

// Null keeps an unset flag apart from false, which matters because the instruction forbids
// upgrading items whose defaultSelected is false.
Json optional_bool(const std::optional<bool>& value) {
  return value ? Json(*value) : Json(nullptr);
}

SortedJson rule_json(const CleanItem& item) {
  SortedJson rule = SortedJson::object();
  // An unset hint or description is passed on as empty text, and both are cut because rule texts
  // repeat for up to 20 candidates.
  rule["aiHint"] = prompt_text_cut(item.rule_ai_hint.value_or(""), 160);
  rule["cleanupMode"] = prompt_text_or_null(item.cleanup_mode);
  rule["defaultSelected"] = optional_bool(item.default_selected);
  rule["description"] = prompt_text_cut(item.rule_description.value_or(""), 120);
  rule["id"] = prompt_text_or_null(item.rule_id);
  rule["internalRisk"] = prompt_text_or_null(item.internal_risk);
  rule["regenerable"] = optional_bool(item.regenerable);
  rule["requiresConfirmation"] = optional_bool(item.requires_confirmation);
  rule["userRisk"] = prompt_text_or_null(item.user_risk);
  rule["version"] = prompt_text_or_null(item.rule_version);
  return rule;
}

SortedJson candidate_json(const AiCandidate& candidate, std::size_t position) {
  const auto& [category, item] = candidate;
  SortedJson out = SortedJson::object();
  out["categoryId"] = prompt_text(category->id);
  out["categoryLabel"] = prompt_text(category->label);
  out["daysAgo"] = item->days_ago;
  // Must stay in step with candidate_keys in the reply parser, which rebuilds the same "i" and
  // position.
  out["k"] = "i" + std::to_string(position);
  out["kind"] = prompt_text(item->kind);
  out["name"] = prompt_name(item->name);
  out["reason"] = prompt_text_cut(item->reason.value_or(""), 120);
  out["rule"] = rule_json(*item);
  out["safety"] = std::string(safety_text(item->safety));
  out["selectedByRule"] = item->selected;
  out["size"] = item->size;
  out["source"] = prompt_text_or_null(item->source);
  out["stale"] = item->stale;
  out["type"] = prompt_text_or_null(item->type);
  return out;
}

SortedJson category_json(const Category& category) {
  SortedJson out = SortedJson::object();
  out["count"] = category.count;
  out["id"] = prompt_text(category.id);
  out["label"] = prompt_text(category.label);
  out["safety"] = std::string(safety_text(category.safety));
  out["selectedSize"] = category.selected_size;
  out["summary"] = prompt_text(category.ai_summary);
  out["totalSize"] = category.total_size;
  return out;
}

}  // namespace

std::vector<AiCandidate> collect_ai_candidates(const std::vector<Category>& categories,
                                               const std::vector<std::string>& plan_ids,
                                               const Prefs& prefs) {
  std::set<std::string> in_plan(plan_ids.begin(), plan_ids.end());
  std::vector<AiCandidate> pairs;
  for (const auto& category : categories)
    for (const auto& item : category.items)
      if (item.removable && !is_item_excluded(item.path, item.app, prefs))
        pairs.emplace_back(&category, &item);
  // Plan items rank first so that they survive the cut: a plan of 12 that all qualify leaves 8
  // places for others. The next five tests repeat plan_order from the local plan and have to
  // change with it. The category and item ids at the end settle ties, so the result depends on
  // scan order only when both ids are equal.
  std::stable_sort(pairs.begin(), pairs.end(), [&](const AiCandidate& x, const AiCandidate& y) {
    const CleanItem& a = *x.second;
    const CleanItem& b = *y.second;
    bool pa = in_plan.contains(a.id), pb = in_plan.contains(b.id);
    if (pa != pb) return pa;
    if (a.safety != b.safety) return a.safety < b.safety;
    if (a.selected != b.selected) return a.selected;
    if (a.stale != b.stale) return a.stale;
    if (a.days_ago != b.days_ago) return a.days_ago > b.days_ago;
    if (a.size != b.size) return a.size > b.size;
    if (x.first->id != y.first->id) return x.first->id < y.first->id;
    return a.id < b.id;
  });
  std::vector<AiCandidate> out;
  std::set<std::string> taken;
  for (const auto& pair : pairs) {
    if (out.size() == kCandidateLimit) break;
    // Duplicates are dropped after the sort, so the best-ranked copy of an id is kept and the
    // other copies use up no places.
    if (taken.insert(pair.second->id).second) out.push_back(pair);
  }
  return out;
}

std::string build_scan_ai_prompt(std::string_view message, const ScanResult& scan,
                                 const AiAnalysisResult& local_plan, const Prefs& prefs,
                                 const AiFeedbackSummary& feedback) {
  auto candidates = collect_ai_candidates(scan.categories, local_plan.recommended_item_ids, prefs);
  SortedJson items = SortedJson::array();
  // Leads from full ids back to short keys, so that the plan can be written without ids.
  std::map<std::string, std::string> key_of;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    items.push_back(candidate_json(candidates[i], i));
    key_of.emplace(candidates[i].second->id, "i" + std::to_string(i));
  }
  SortedJson plan_keys = SortedJson::array();
  // Plan ids that missed the cut have no key and are left out: of a plan with 25 ids, at most 20
  // are listed.
  for (const auto& id : local_plan.recommended_item_ids)
    if (auto it = key_of.find(id); it != key_of.end()) plan_keys.push_back(it->second);

  SortedJson categories = SortedJson::array();
  // Each category is described, even one that has no candidate, so the model sees the totals of
  // the whole scan.
  for (const auto& category : scan.categories) categories.push_back(category_json(category));

  SortedJson payload = SortedJson::object();
  payload["candidateItems"] = std::move(items);
  // The review flag, summary and byte count describe the whole local plan, including items that
  // have no key in the list beside them.
  payload["localPlan"] = {{"recommendedItemIds", std::move(plan_keys)},
                          {"requiresUserReview", local_plan.requires_user_review},
                          {"summary", prompt_text(local_plan.summary)},
                          {"targetFreedBytes", local_plan.target_freed_bytes}};
  payload["scan"] = {{"categories", std::move(categories)},
                     {"scanId", prompt_text(scan.scan_id)},
                     {"scannedAt", prompt_text(scan.scanned_at)},
                     {"totalCleanable", scan.total_cleanable}};
  payload["userFeedback"] = user_feedback_prompt_json(feedback);
  payload["userMessage"] = prompt_text(message);
  return std::string(kScanAiInstruction) + "\n\n" + to_compact(payload);
}

}  // namespace pt
