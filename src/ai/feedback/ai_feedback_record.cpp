/*
 * Turns a reaction from JSON into a request, cleans it into a stored record, and converts that
 * record to and from JSON. Both readers bring the value into object form against a key list, then
 * pull typed fields from it and stop at the first that fails. They check types but not contents;
 * the cleaning happens in make_ai_feedback_record, which filters identifiers to a small ASCII set,
 * shortens display names and replaces the exact byte size by a coarse range.
 */
#include "ai/feedback/ai_feedback_record.hpp"

#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// The order matters for the array form, where a value is known only by its position: the first is
// the scope, the last the recommendation. Moving or inserting a key changes what the positions
// mean.
const std::vector<std::string> kRequestKeys = {
    "scope",  "targetType", "targetId",   "rating",        "source",  "scanId",
    "planId", "itemId",     "categoryId", "categoryLabel", "appName", "itemName",
    "safety", "userRisk",   "sizeBytes",  "recommendation"};
// Differs from the request's list by the leading id and createdAt and by sizeRange in the place of
// sizeBytes. ai_feedback_record_to_json writes the same keys in the same order.
const std::vector<std::string> kRecordKeys = {
    "id",      "createdAt", "scope",  "targetType", "targetId",   "rating",
    "source",  "scanId",    "planId", "itemId",     "categoryId", "categoryLabel",
    "appName", "itemName",  "safety", "userRisk",   "sizeRange",  "recommendation"};

constexpr std::size_t kTokenLimit = 120;
// Counts code points, not bytes: 80 characters of three bytes each take 240 bytes.
constexpr std::size_t kLabelLimit = 80;

bool is_token_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == ':' || c == '_';
}

// The members the request and the record share, in the order both hold them.
template <class Feedback>
Status read_shared_fields(ObjectReader& in, Feedback& r) {
  Status st;
  // Each assignment keeps the Status and the chain stops at the first failure, so st is that
  // field's error. With both targetType and rating of a wrong type, the caller hears of
  // targetType.
  if (!(st = read_required(in, "scope", r.scope, read_string)) ||
      !(st = read_required(in, "targetType", r.target_type, read_string)) ||
      !(st = read_optional(in, "targetId", r.target_id, read_string)) ||
      !(st = read_required(in, "rating", r.rating, read_string)) ||
      !(st = read_optional(in, "source", r.source, read_string)) ||
      !(st = read_optional(in, "scanId", r.scan_id, read_string)) ||
      !(st = read_optional(in, "planId", r.plan_id, read_string)) ||
      !(st = read_optional(in, "itemId", r.item_id, read_string)) ||
      !(st = read_optional(in, "categoryId", r.category_id, read_string)) ||
      !(st = read_optional(in, "categoryLabel", r.category_label, read_string)) ||
      !(st = read_optional(in, "appName", r.app_name, read_string)) ||
      !(st = read_optional(in, "itemName", r.item_name, read_string)) ||
      !(st = read_optional(in, "safety", r.safety, read_string)) ||
      !(st = read_optional(in, "userRisk", r.user_risk, read_string)))
    return st;
  return {};
}

}  // namespace

Result<AiRecommendationFeedbackRequest> read_ai_feedback_request(const Json& value) {
  const std::string expected = "struct AiRecommendationFeedbackRequest";
  auto object = record_as_object(value, expected, kRequestKeys, kRequestKeys.size());
  if (!object) return fail(object.error());
  ObjectReader in(*object, expected);
  if (in.error()) return fail(*in.error());
  AiRecommendationFeedbackRequest r;
  Status st;
  if (!(st = read_shared_fields(in, r)) ||
      !(st = read_optional(in, "sizeBytes", r.size_bytes, read_u64)) ||
      !(st = read_optional(in, "recommendation", r.recommendation, read_string)))
    return fail(st.error());
  return r;
}

Result<AiRecommendationFeedback> read_ai_feedback_record(const Json& value) {
  const std::string expected = "struct AiRecommendationFeedback";
  auto object = record_as_object(value, expected, kRecordKeys, kRecordKeys.size());
  if (!object) return fail(object.error());
  ObjectReader in(*object, expected);
  if (in.error()) return fail(*in.error());
  AiRecommendationFeedback r;
  Status st;
  if (!(st = read_required(in, "id", r.id, read_string)) ||
      !(st = read_required(in, "createdAt", r.created_at, read_string)) ||
      !(st = read_shared_fields(in, r)) ||
      !(st = read_optional(in, "sizeRange", r.size_range, read_string)) ||
      !(st = read_optional(in, "recommendation", r.recommendation, read_string)))
    return fail(st.error());
  return r;
}

Json ai_feedback_record_to_json(const AiRecommendationFeedback& r) {
  Json out = Json::object();
  out["id"] = r.id;
  out["createdAt"] = r.created_at;
  out["scope"] = r.scope;
  out["targetType"] = r.target_type;
  out["targetId"] = optional_to_json(r.target_id);
  out["rating"] = r.rating;
  out["source"] = optional_to_json(r.source);
  out["scanId"] = optional_to_json(r.scan_id);
  out["planId"] = optional_to_json(r.plan_id);
  out["itemId"] = optional_to_json(r.item_id);
  out["categoryId"] = optional_to_json(r.category_id);
  out["categoryLabel"] = optional_to_json(r.category_label);
  out["appName"] = optional_to_json(r.app_name);
  out["itemName"] = optional_to_json(r.item_name);
  out["safety"] = optional_to_json(r.safety);
  out["userRisk"] = optional_to_json(r.user_risk);
  out["sizeRange"] = optional_to_json(r.size_range);
  out["recommendation"] = optional_to_json(r.recommendation);
  return out;
}

std::string sanitize_feedback_token(std::string_view text) {
  std::string trimmed = trim_white_space(text);
  std::string out;
  // Characters outside the set are dropped, not replaced: "app name/1" becomes "appname1", and
  // text wholly in Chinese becomes empty. The limit is tested against the output, so dropped
  // characters do not use it up.
  for (char c : trimmed) {
    if (out.size() == kTokenLimit) break;
    if (is_token_char(c)) out.push_back(c);
  }
  return out;
}

std::optional<std::string> sanitize_optional_token(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string out = sanitize_feedback_token(*text);
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> clip_feedback_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  // Invalid UTF-8 is repaired before the cut, so the count runs over whole code points and the cut
  // cannot split a byte sequence.
  std::string out = first_code_points(lossy_utf8(trim_white_space(*text)), kLabelLimit);
  if (out.empty()) return std::nullopt;
  return out;
}

std::string feedback_size_range(std::uint64_t size_bytes) {
  constexpr std::uint64_t kMiB = 1024ull * 1024;
  // Upper limits are exclusive and in binary units: exactly 209715200 bytes (200 MiB) is already
  // "200mb-1gb", and exactly 1 GiB is "1gb-10gb". The feedback summary compares the first label as
  // text, so both places must use the same spelling.
  if (size_bytes < 200 * kMiB) return "under-200mb";
  if (size_bytes < 1024 * kMiB) return "200mb-1gb";
  if (size_bytes < 10 * 1024 * kMiB) return "1gb-10gb";
  return "over-10gb";
}

// The required scope, target type and rating can become empty strings here, while an optional
// token or label that cleans to nothing becomes absent.
AiRecommendationFeedback make_ai_feedback_record(const AiRecommendationFeedbackRequest& q,
                                                 std::string id, std::string created_at) {
  AiRecommendationFeedback r;
  r.id = std::move(id);
  r.created_at = std::move(created_at);
  r.scope = sanitize_feedback_token(q.scope);
  r.target_type = sanitize_feedback_token(q.target_type);
  r.target_id = sanitize_optional_token(q.target_id);
  r.rating = sanitize_feedback_token(q.rating);
  r.source = sanitize_optional_token(q.source);
  r.scan_id = sanitize_optional_token(q.scan_id);
  r.plan_id = sanitize_optional_token(q.plan_id);
  r.item_id = sanitize_optional_token(q.item_id);
  r.category_id = sanitize_optional_token(q.category_id);
  r.category_label = clip_feedback_text(q.category_label);
  r.app_name = clip_feedback_text(q.app_name);
  r.item_name = clip_feedback_text(q.item_name);
  r.safety = sanitize_optional_token(q.safety);
  r.user_risk = sanitize_optional_token(q.user_risk);
  // A size of 0 is a known size and gives "under-200mb"; only an absent size leaves the range
  // absent.
  if (q.size_bytes) r.size_range = feedback_size_range(*q.size_bytes);
  r.recommendation = sanitize_optional_token(q.recommendation);
  return r;
}

}  // namespace pt
