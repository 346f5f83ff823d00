/*
 * Converts an analysis result to JSON and back, and names the file that belongs to a scan. The
 * compact and the pretty text come from the same ai_analysis_result_to_json, so they differ only
 * in layout. Reading goes from text to a parsed value to the record, with the nested items read by
 * read_item. It is strict: the first field that fails ends it with that field's error, and no
 * partly filled result is returned.
 */
#include "ai/analysis/ai_analysis_result.hpp"

#include "util/app_paths.hpp"
#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"

namespace pt {
namespace {

// These names match those in the writer and the reader below, in the same order. A field that is
// added or renamed has to change in all three places, or written results will not read back.
const std::vector<std::string> kResultKeys = {
    "summary",   "recommendedItemIds", "excludedItemIds",    "riskWarnings",
    "reasoning", "targetFreedBytes",   "requiresUserReview", "items"};
const std::vector<std::string> kItemKeys = {"itemId", "label", "size", "safety", "reason"};

Json item_to_json(const AiRecommendationItem& item) {
  Json out = Json::object();
  out["itemId"] = item.item_id;
  out["label"] = item.label;
  out["size"] = item.size;
  // No key is passed here, so the helper supplies it; it has to be the "safety" that read_item
  // asks for.
  write_safety_field(out, item.safety);
  out["reason"] = item.reason;
  return out;
}

Result<AiRecommendationItem> read_item(const Json& value) {
  const std::string expected = "struct AiRecommendationItem";
  auto object = record_as_object(value, expected, kItemKeys, kItemKeys.size());
  if (!object) return fail(object.error());
  ObjectReader in(*object, expected);
  AiRecommendationItem item;
  Status st;
  // The chain stops at the first failure, and st then holds that failure's text. Later fields are
  // left unread, which is harmless because item is dropped.
  if (!(st = read_required(in, "itemId", item.item_id, read_string)) ||
      !(st = read_required(in, "label", item.label, read_string)) ||
      !(st = read_required(in, "size", item.size, read_u64)) ||
      !(st = read_required(in, "safety", item.safety, read_safety)) ||
      !(st = read_required(in, "reason", item.reason, read_string)))
    return fail(st.error());
  return item;
}

}  // namespace

Json ai_analysis_result_to_json(const AiAnalysisResult& result) {
  Json out = Json::object();
  out["summary"] = result.summary;
  out["recommendedItemIds"] = result.recommended_item_ids;
  out["excludedItemIds"] = result.excluded_item_ids;
  out["riskWarnings"] = result.risk_warnings;
  out["reasoning"] = result.reasoning;
  out["targetFreedBytes"] = result.target_freed_bytes;
  out["requiresUserReview"] = result.requires_user_review;
  out["items"] = list_to_json(result.items, item_to_json);
  return out;
}

// Appends to buffer without clearing it, so a caller can place the result inside a larger text.
void write_ai_analysis_result_json(const AiAnalysisResult& result, std::string& buffer) {
  buffer += to_compact(ai_analysis_result_to_json(result));
}

std::string ai_analysis_result_pretty(const AiAnalysisResult& result) {
  return to_pretty(ai_analysis_result_to_json(result));
}

Result<AiAnalysisResult> read_ai_analysis_result_value(const Json& value) {
  const std::string expected = "struct AiAnalysisResult";
  auto object = record_as_object(value, expected, kResultKeys, kResultKeys.size());
  if (!object) return fail(object.error());
  ObjectReader in(*object, expected);
  AiAnalysisResult r;
  Status st;
  // Same pattern as in read_item: the last status assigned is the one reported. One bad element in
  // "items" therefore fails the entire result.
  if (!(st = read_required(in, "summary", r.summary, read_string)) ||
      !(st = read_required(in, "recommendedItemIds", r.recommended_item_ids, read_string_list)) ||
      !(st = read_required(in, "excludedItemIds", r.excluded_item_ids, read_string_list)) ||
      !(st = read_required(in, "riskWarnings", r.risk_warnings, read_string_list)) ||
      !(st = read_required(in, "reasoning", r.reasoning, read_string_list)) ||
      !(st = read_required(in, "targetFreedBytes", r.target_freed_bytes, read_u64)) ||
      !(st = read_required(in, "requiresUserReview", r.requires_user_review, read_bool)) ||
      !(st = read_required(in, "items", r.items, list_of(read_item))))
    return fail(st.error());
  return r;
}

// A syntax error is returned before any field is looked at; callers that already hold a parsed
// value use read_ai_analysis_result_value directly.
Result<AiAnalysisResult> read_ai_analysis_result(std::string_view text) {
  auto parsed = parse_json_text(text);
  if (!parsed) return fail(parsed.error());
  return read_ai_analysis_result_value(*parsed);
}

// The scan id is the only variable part, so a scan has one such name and "42" gives
// "scan-ai-42.json".
std::string scan_ai_file_name(const std::string& scan_id) {
  return "scan-ai-" + scan_id + ".json";
}

// Fails when app_data_file cannot give a path, so the result has to be tested before use.
Result<std::string> scan_ai_file(const std::string& scan_id) {
  return app_data_file(scan_ai_file_name(scan_id));
}

}  // namespace pt
