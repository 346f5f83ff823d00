#pragma once
// The cleaning recommendation for one scan, its JSON forms and its file
// scan-ai-{scanId}.json in the application data folder.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/safety.hpp"
#include "util/json.hpp"

namespace pt {

struct AiRecommendationItem {
  std::string item_id;  // category id and absolute path joined with a colon
  std::string label;
  std::uint64_t size = 0;
  Safety safety = Safety::careful;
  std::string reason;
};

struct AiAnalysisResult {
  std::string summary;
  std::vector<std::string> recommended_item_ids;
  std::vector<std::string> excluded_item_ids;
  std::vector<std::string> risk_warnings;
  std::vector<std::string> reasoning;
  std::uint64_t target_freed_bytes = 0;
  bool requires_user_review = false;
  std::vector<AiRecommendationItem> items;
};

// Keys in declaration order.
Json ai_analysis_result_to_json(const AiAnalysisResult& result);
// Appends the compact form (no whitespace at all) to `buffer`.
void write_ai_analysis_result_json(const AiAnalysisResult& result, std::string& buffer);
// The file's form: two-space indentation, no final line break.
std::string ai_analysis_result_pretty(const AiAnalysisResult& result);

// Strict: all fields required (object or positional array), unknown keys skipped,
// repeated keys refused, only whitespace after the value.
Result<AiAnalysisResult> read_ai_analysis_result_value(const Json& value);
Result<AiAnalysisResult> read_ai_analysis_result(std::string_view text);

// "scan-ai-{scanId}.json".
std::string scan_ai_file_name(const std::string& scan_id);
// That file in the application data folder.
Result<std::string> scan_ai_file(const std::string& scan_id);

}  // namespace pt
