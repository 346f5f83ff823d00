#pragma once
// One recommendation from the per-category results of a scan's background analysis.
#include <vector>

#include "ai/analysis/ai_analysis_result.hpp"

namespace pt {

// In order: ids, texts and items each kept at their first occurrence, sizes summed,
// review asked when any result asks it, and the merged summary.
AiAnalysisResult merge_ai_results(const std::vector<AiAnalysisResult>& results);

}  // namespace pt
