#pragma once
// Reading a provider's answer to the scan prompt. The rule-safe items stay recommended;
// the provider may add only removable, not risky, not excluded items, and every id,
// size, safety and the summary are taken from the scan, not from the reply.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/analysis/ai_analysis_result.hpp"
#include "lib/prefs.hpp"
#include "scanner/scan_result.hpp"

namespace pt {

using ItemIndex = std::map<std::string, const CleanItem*>;
using CandidateKeys = std::map<std::string, std::string>;  // "i3" -> item id

// From the first "{" to the last "}" after it, inclusive.
std::optional<std::string_view> find_json_object(std::string_view text);
// A string (trimmed, non-blank) or an array's trimmed non-blank strings; else empty.
std::vector<std::string> read_text_list_field(const Json& value, const std::string& key);
// Item ids kept, candidate keys translated, anything else dropped (duplicates kept).
std::vector<std::string> resolve_candidate_ids(const std::vector<std::string>& ids,
                                               const ItemIndex& index, const CandidateKeys& keys);
std::vector<std::string> collect_rule_safe_ids(const std::vector<Category>& categories,
                                               const Prefs& prefs);
std::vector<std::string> merge_recommended_ids(const std::vector<Category>& categories,
                                               const Prefs& prefs,
                                               const std::vector<std::string>& ids);
std::string summarize_recommendation(const std::vector<std::string>& recommended,
                                     const ItemIndex& index,
                                     const std::vector<std::string>& rule_safe);

Result<AiAnalysisResult> parse_scan_ai_reply(std::string_view body,
                                             const std::vector<Category>& categories,
                                             const AiAnalysisResult& local_plan,
                                             const Prefs& prefs);

}  // namespace pt
