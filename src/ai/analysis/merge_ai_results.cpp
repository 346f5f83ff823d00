/*
 * Folds the results of several analyses into one by walking them once in order, with a separate
 * set of seen values for each list. Because the sets are separate, an id recommended by one result
 * and excluded by another stays in both lists.
 */
#include "ai/analysis/merge_ai_results.hpp"

#include <set>

#include "util/app_paths.hpp"
#include "util/saturating.hpp"

namespace pt {
namespace {

// Calls for the same list must pass the same `seen`, since it carries the duplicate check from one
// result to the next.
void append_new(std::vector<std::string>& into, std::set<std::string>& seen,
                const std::vector<std::string>& from) {
  for (const auto& text : from)
    if (seen.insert(text).second) into.push_back(text);
}

}  // namespace

AiAnalysisResult merge_ai_results(const std::vector<AiAnalysisResult>& results) {
  AiAnalysisResult merged;
  std::set<std::string> recommended, excluded, warnings, reasoning, items;
  for (const auto& r : results) {
    append_new(merged.recommended_item_ids, recommended, r.recommended_item_ids);
    append_new(merged.excluded_item_ids, excluded, r.excluded_item_ids);
    append_new(merged.risk_warnings, warnings, r.risk_warnings);
    append_new(merged.reasoning, reasoning, r.reasoning);
    for (const auto& item : r.items)
      if (items.insert(item.item_id).second) merged.items.push_back(item);
    merged.target_freed_bytes = saturating_add(merged.target_freed_bytes, r.target_freed_bytes);
    merged.requires_user_review = merged.requires_user_review || r.requires_user_review;
  }
  merged.summary = "AI 已按分类分批分析完成，推荐优先处理 " +
                   std::to_string(merged.recommended_item_ids.size()) + " 个项目，预计释放 " +
                   format_size_text(merged.target_freed_bytes) + "。";
  return merged;
}

}  // namespace pt
