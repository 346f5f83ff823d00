#pragma once
// The user's feedback condensed for later prompts: style, often accepted or rejected
// categories, protected applications and a few notes.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "ai/feedback/ai_feedback_record.hpp"
#include "util/json.hpp"

namespace pt {

inline constexpr std::uint64_t kSmallItemBytes = 209715200;  // 200 MiB

struct AiFeedbackSummary {
  std::uint64_t sample_size = 0;
  std::optional<std::string> updated_at;
  std::string cleanup_style = "neutral";
  std::vector<std::string> often_accepted_categories;
  std::vector<std::string> often_rejected_categories;
  std::vector<std::string> protected_apps;
  bool prefer_manual_review = true;
  std::optional<std::uint64_t> avoid_small_items_below_bytes;
  std::vector<std::string> notes;
};

// `records` newest first. Pure.
AiFeedbackSummary summarize_ai_feedback(const std::vector<AiRecommendationFeedback>& records);
// Highest count first, ties by name in byte order; counts below 1 skipped; at most 5.
std::vector<std::string> top_counted_names(const std::map<std::string, std::uint64_t>& counts);

// Keys in field order (the command result and the file's form).
Json ai_feedback_summary_record_json(const AiFeedbackSummary& summary);
// The prompts' form: keys in byte order.
SortedJson ai_feedback_summary_to_json(const AiFeedbackSummary& summary);
// Strict: object or an array of the nine values; unknown keys skipped.
Result<AiFeedbackSummary> read_ai_feedback_summary(const Json& value);

}  // namespace pt
