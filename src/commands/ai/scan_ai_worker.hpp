#pragma once
// The background AI analysis of a running scan: takes the scan's categories from the
// channel one at a time, in sending order, until the scan drops its end.
#include <functional>
#include <optional>
#include <string>

#include "ai/analysis/ai_analysis_result.hpp"

#include "lib/ai_provider_config.hpp"
#include "lib/app_context.hpp"
#include "lib/prefs.hpp"
#include "scanner/ai_batch_sender.hpp"

namespace pt {

void run_scan_ai_worker(AppContext ctx, std::string scan_id, AiProviderConfig provider, Prefs prefs,
                        AiBatchReceiver batches);

// One category's analysis; none when it gave no usable answer.
using BatchAnalysis = std::function<std::optional<AiAnalysisResult>(const Category&)>;

// The worker's steps with the batch given: the events, the merge, the save (a save that
// fails is logged and ends in "fallback") and the entry in memory. A batch that throws
// is logged (`provider` names it, its key kept out) and costs only that batch.
void run_ai_batches(const AppContext& ctx, const std::string& scan_id,
                    const AiProviderConfig& provider, AiBatchReceiver batches,
                    const BatchAnalysis& analyse);

}  // namespace pt
