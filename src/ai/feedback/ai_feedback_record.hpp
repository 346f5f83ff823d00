#pragma once
// The user's reaction to a piece of AI advice: the request the page sends, the cleaned
// record kept in ai-feedback.json, and the text cleaning both go through.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "util/json.hpp"

namespace pt {

struct AiRecommendationFeedbackRequest {
  std::string scope;
  std::string target_type;
  std::optional<std::string> target_id;
  std::string rating;
  std::optional<std::string> source;
  std::optional<std::string> scan_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> item_id;
  std::optional<std::string> category_id;
  std::optional<std::string> category_label;
  std::optional<std::string> app_name;
  std::optional<std::string> item_name;
  std::optional<std::string> safety;
  std::optional<std::string> user_risk;
  std::optional<std::uint64_t> size_bytes;
  std::optional<std::string> recommendation;
};

struct AiRecommendationFeedback {
  std::string id;
  std::string created_at;
  std::string scope;
  std::string target_type;
  std::optional<std::string> target_id;
  std::string rating;
  std::optional<std::string> source;
  std::optional<std::string> scan_id;
  std::optional<std::string> plan_id;
  std::optional<std::string> item_id;
  std::optional<std::string> category_id;
  std::optional<std::string> category_label;
  std::optional<std::string> app_name;
  std::optional<std::string> item_name;
  std::optional<std::string> safety;
  std::optional<std::string> user_risk;
  std::optional<std::string> size_range;
  std::optional<std::string> recommendation;
};

// Object (exact keys, others skipped) or an array of the sixteen values in order.
Result<AiRecommendationFeedbackRequest> read_ai_feedback_request(const Json& value);
// Object or an array of the eighteen values; texts strict, `sizeRange` any text.
Result<AiRecommendationFeedback> read_ai_feedback_record(const Json& value);
// Keys in field order, absent values as null.
Json ai_feedback_record_to_json(const AiRecommendationFeedback& record);

// Trimmed, then only A-Z a-z 0-9 "-" ":" "_" kept, at most 120 of them.
std::string sanitize_feedback_token(std::string_view text);
// As above; an empty result is absent.
std::optional<std::string> sanitize_optional_token(const std::optional<std::string>& text);
// Trimmed, first 80 code points; an empty result is absent.
std::optional<std::string> clip_feedback_text(const std::optional<std::string>& text);
// "under-200mb", "200mb-1gb", "1gb-10gb" or "over-10gb".
std::string feedback_size_range(std::uint64_t size_bytes);

// The stored record for a request: cleaned fields, the given id and time.
AiRecommendationFeedback make_ai_feedback_record(const AiRecommendationFeedbackRequest& request,
                                                 std::string id, std::string created_at);

}  // namespace pt
