/*
 * Turns a provider's reply into a recommendation that keeps to the scan and the local rules. The
 * JSON object is cut out of the reply text, its fields are read leniently, and short keys are
 * resolved to item ids. The ids then pass through merge_recommended_ids, which starts from the
 * items the rules mark safe and admits others only after checking them. Sizes and the summary are
 * computed from the scan and not taken from the reply. A reply with nothing usable falls back to
 * the local plan, while a failed text extraction or invalid JSON returns an error.
 */
#include "ai/analysis/scan_ai_reply.hpp"

#include <algorithm>
#include <set>

#include "ai/ai_response.hpp"
#include "ai/analysis/local_ai_plan.hpp"
#include "ai/analysis/scan_ai_prompt.hpp"
#include "lib/exclusions.hpp"
#include "util/app_paths.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::size_t kItemLimit = 20;

bool is_blank(std::string_view text) {
  return trim_white_space(text).empty();
}

// Repeats the selection made for the prompt instead of storing it. Categories, plan ids and
// preferences must be the ones the prompt was built from, or "i3" would resolve to a different
// item.
CandidateKeys candidate_keys(const std::vector<Category>& categories,
                             const AiAnalysisResult& local_plan, const Prefs& prefs) {
  CandidateKeys keys;
  auto candidates = collect_ai_candidates(categories, local_plan.recommended_item_ids, prefs);
  for (std::size_t i = 0; i < candidates.size(); ++i)
    keys.emplace("i" + std::to_string(i), candidates[i].second->id);
  return keys;
}

std::optional<std::string> resolve_one(const std::string& id, const ItemIndex& index,
                                       const CandidateKeys& keys) {
  // A full id is tried before a key, so an item whose id happens to read "i3" wins over the key.
  // Anything else, such as an id the model made up, gives nullopt.
  if (index.contains(id)) return id;
  if (auto it = keys.find(id); it != keys.end()) return it->second;
  return std::nullopt;
}

bool any_not_safe(const std::vector<std::string>& ids, const ItemIndex& index) {
  return std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
    auto it = index.find(id);
    // Ids the index does not hold are ignored and do not ask for a review.
    return it != index.end() && it->second->safety != Safety::safe;
  });
}

// The first 20 recommended ids the index holds, each with the AI's reason when it has
// content, else the item's own or the default reason.
std::vector<AiRecommendationItem> recommendation_items(
    const std::vector<std::string>& ids, const ItemIndex& index,
    const std::map<std::string, std::string>& ai_reasons) {
  std::vector<AiRecommendationItem> items;
  for (const auto& id : ids) {
    // The limit counts entries made, not ids looked at, so an id missing from the index uses up no
    // place.
    if (items.size() == kItemLimit) break;
    auto it = index.find(id);
    if (it == index.end()) continue;
    auto reason = ai_reasons.find(id);
    items.push_back(
        recommendation_item(*it->second, reason != ai_reasons.end() && !is_blank(reason->second)
                                             ? lossy_utf8(reason->second)
                                             : item_reason(*it->second)));
  }
  return items;
}

std::map<std::string, std::string> ai_reasons(const Json& reply, const ItemIndex& index,
                                              const CandidateKeys& keys) {
  std::map<std::string, std::string> reasons;
  if (!reply.is_object() || !reply.contains("items") || !reply["items"].is_array()) return reasons;
  for (const auto& element : reply["items"]) {
    if (!element.is_object() || !element.contains("itemId") || !element["itemId"].is_string())
      continue;
    // Reasons are stored under the resolved id, the form recommendation_items looks them up by.
    auto id = resolve_one(element["itemId"].get<std::string>(), index, keys);
    if (!id) continue;
    const Json* reason = element.contains("reason") ? &element["reason"] : nullptr;
    // A later entry for the same item replaces an earlier one. A missing or non-text reason is
    // stored as empty, which later selects the item's own or default reason.
    reasons[*id] = reason && reason->is_string() ? reason->get<std::string>() : "";
  }
  return reasons;
}

}  // namespace

// Takes the span from the first opening to the last closing brace, which drops prose or a Markdown
// fence around the object: `ok {"a":{}} end` gives `{"a":{}}`. Braces inside the span are not
// matched up, so two separate objects come back as one span that does not parse.
std::optional<std::string_view> find_json_object(std::string_view text) {
  auto start = text.find('{');
  if (start == std::string_view::npos) return std::nullopt;
  auto end = text.rfind('}');
  if (end == std::string_view::npos || end < start) return std::nullopt;
  return text.substr(start, end - start + 1);
}

// Accepts a list or a single string, which counts as a list of one. Elements that are blank or not
// text are skipped, so ["i0", 3, " "] gives just "i0"; a missing field or another type gives an
// empty list.
std::vector<std::string> read_text_list_field(const Json& value, const std::string& key) {
  std::vector<std::string> out;
  if (!value.is_object() || !value.contains(key)) return out;
  const Json& field = value[key];
  auto add = [&](const Json& text) {
    if (!text.is_string()) return;
    std::string trimmed = lossy_utf8(trim_white_space(text.get<std::string>()));
    if (!trimmed.empty()) out.push_back(std::move(trimmed));
  };
  if (field.is_string()) add(field);
  if (field.is_array())
    for (const auto& element : field) add(element);
  return out;
}

std::vector<std::string> resolve_candidate_ids(const std::vector<std::string>& ids,
                                               const ItemIndex& index, const CandidateKeys& keys) {
  std::vector<std::string> out;
  for (const auto& id : ids)
    if (auto resolved = resolve_one(id, index, keys)) out.push_back(std::move(*resolved));
  return out;
}

std::vector<std::string> collect_rule_safe_ids(const std::vector<Category>& categories,
                                               const Prefs& prefs) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& category : categories)
    for (const auto& item : category.items)
      if (item.removable && item.safety == Safety::safe &&
          !is_item_excluded(item.path, item.app, prefs) && seen.insert(item.id).second)
        out.push_back(item.id);
  return out;
}

// The rule-safe ids come first and cannot be dropped by the reply; the given ids can only add to
// them. With A and B marked safe, C careful and D risky, all removable and not excluded, the ids
// B, C, D give A, B, C.
std::vector<std::string> merge_recommended_ids(const std::vector<Category>& categories,
                                               const Prefs& prefs,
                                               const std::vector<std::string>& ids) {
  std::vector<std::string> out = collect_rule_safe_ids(categories, prefs);
  std::set<std::string> present(out.begin(), out.end());
  // emplace keeps the first item of a repeated id, unlike index_items_by_id, where the last one
  // wins.
  std::map<std::string, const CleanItem*> first_of;
  for (const auto& category : categories)
    for (const auto& item : category.items) first_of.emplace(item.id, &item);
  for (const auto& id : ids) {
    if (present.contains(id)) continue;
    auto it = first_of.find(id);
    if (it == first_of.end()) continue;
    const CleanItem& item = *it->second;
    // These checks are repeated here because an id can come from the model as a full id and so may
    // never have been a candidate.
    if (!item.removable || item.safety == Safety::risky ||
        is_item_excluded(item.path, item.app, prefs))
      continue;
    // Recording the id also drops its repeats later in `ids`.
    present.insert(id);
    out.push_back(id);
  }
  return out;
}

std::string summarize_recommendation(const std::vector<std::string>& recommended,
                                     const ItemIndex& index,
                                     const std::vector<std::string>& rule_safe) {
  std::uint64_t total = sum_item_sizes(recommended, index);
  // Also returned when items are recommended but their sizes add up to 0.
  if (total == 0) return "当前扫描结果里没有找到适合推荐清理的规则安全项。";
  std::set<std::string> safe(rule_safe.begin(), rule_safe.end());
  std::vector<std::string> extra;
  // Whatever is recommended beyond the rule-safe ids is counted and sized separately as needing
  // confirmation.
  for (const auto& id : recommended)
    if (!safe.contains(id) && index.contains(id)) extra.push_back(id);
  if (extra.empty())
    return "AI 建议已包含全部规则安全项，预计释放 " + format_size_text(total) + "。";
  return "AI 建议已包含全部规则安全项，并额外推荐 " + std::to_string(extra.size()) +
         " 个需要确认的项目（" + format_size_text(sum_item_sizes(extra, index)) + "），预计释放 " +
         format_size_text(total) + "。";
}

Result<AiAnalysisResult> parse_scan_ai_reply(std::string_view body,
                                             const std::vector<Category>& categories,
                                             const AiAnalysisResult& local_plan,
                                             const Prefs& prefs) {
  auto text = extract_ai_reply_text(body);
  if (!text) return fail(text.error());
  // Without an object the whole text is parsed. Valid JSON of another type, such as an array, then
  // yields no fields and leads to the local plan below. The view points into `text`, which must
  // outlive the parse.
  std::string_view part = find_json_object(*text).value_or(std::string_view(*text));
  auto parsed = parse_json(part, ParseOptions{.allow_duplicate_top_keys = true});
  if (!parsed) return fail("AI 分析结果不是有效 JSON: " + parsed.error().message);
  const Json& reply = *parsed;

  ItemIndex index = index_items_by_id(categories, prefs);
  CandidateKeys keys = candidate_keys(categories, local_plan, prefs);
  auto rule_safe = collect_rule_safe_ids(categories, prefs);
  // Resolved before the test for usable content, so a reply that names only unknown ids counts as
  // naming none.
  auto ai_ids =
      resolve_candidate_ids(read_text_list_field(reply, "recommendedItemIds"), index, keys);
  auto warnings = read_text_list_field(reply, "riskWarnings");
  auto reasoning = read_text_list_field(reply, "reasoning");
  // The summary only shows that the reply has content; its text is not used, as the final summary
  // is built from the scan.
  bool has_summary = reply.is_object() && reply.contains("summary") &&
                     reply["summary"].is_string() && !is_blank(reply["summary"].get<std::string>());

  AiAnalysisResult result;
  // An excluded list or item reasons alone do not make a reply usable.
  if (ai_ids.empty() && warnings.empty() && reasoning.empty() && !has_summary) {
    // Nothing usable: the local plan, recomputed against the scan.
    result.recommended_item_ids =
        merge_recommended_ids(categories, prefs, local_plan.recommended_item_ids);
    result.items = recommendation_items(result.recommended_item_ids, index, {});
    result.requires_user_review =
        local_plan.requires_user_review || any_not_safe(result.recommended_item_ids, index);
    result.excluded_item_ids = local_plan.excluded_item_ids;
    result.risk_warnings = local_plan.risk_warnings;
    result.reasoning = local_plan.reasoning;
  } else {
    result.recommended_item_ids = merge_recommended_ids(categories, prefs, ai_ids);
    result.items =
        recommendation_items(result.recommended_item_ids, index, ai_reasons(reply, index, keys));
    // Only a JSON true counts, not the text "true". A false cannot waive the review, because any
    // recommended item not marked safe asks for it as well.
    bool asked = reply.is_object() && reply.contains("requiresUserReview") &&
                 reply["requiresUserReview"].is_boolean() &&
                 reply["requiresUserReview"].get<bool>();
    result.requires_user_review = asked || any_not_safe(result.recommended_item_ids, index);
    std::set<std::string> recommended(result.recommended_item_ids.begin(),
                                      result.recommended_item_ids.end());
    // A recommendation outweighs an exclusion: a rule-safe item the reply wants excluded stays
    // recommended and is left out of this list.
    for (auto& id :
         resolve_candidate_ids(read_text_list_field(reply, "excludedItemIds"), index, keys))
      if (!recommended.contains(id)) result.excluded_item_ids.push_back(std::move(id));
    result.risk_warnings = std::move(warnings);
    result.reasoning = std::move(reasoning);
  }
  // Summed over all recommended ids, not just the 20 with details, and the reply's own
  // targetFreedBytes is not read.
  result.target_freed_bytes = sum_item_sizes(result.recommended_item_ids, index);
  result.summary = summarize_recommendation(result.recommended_item_ids, index, rule_safe);
  return result;
}

}  // namespace pt
