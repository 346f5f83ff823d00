#pragma once
// The scan analysis prompt: the fixed instruction, then a compact payload with the
// user's words, the scan's categories, the local plan, the feedback summary and up to
// 20 candidates named only by short keys ("i0".."i19"), never by id or path.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ai/analysis/ai_analysis_result.hpp"
#include "ai/feedback/ai_feedback_summary.hpp"
#include "lib/prefs.hpp"
#include "scanner/scan_result.hpp"

namespace pt {

extern const char* const kScanAiInstruction;

using AiCandidate = std::pair<const Category*, const CleanItem*>;

// Removable, not excluded items; local-plan items first, then the plan order; one per
// id; at most 20. A candidate's key is "i" and its position.
std::vector<AiCandidate> collect_ai_candidates(const std::vector<Category>& categories,
                                               const std::vector<std::string>& plan_ids,
                                               const Prefs& prefs);
std::string build_scan_ai_prompt(std::string_view message, const ScanResult& scan,
                                 const AiAnalysisResult& local_plan, const Prefs& prefs,
                                 const AiFeedbackSummary& feedback);

}  // namespace pt
