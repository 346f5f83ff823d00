#pragma once
// What the item verdict commands take from the scan analysis: the scan to judge and the
// user's feedback summary for the prompt. The analysis side provides the finished forms;
// item_verdict_inputs_pending.cpp stands in until then.
#include <optional>
#include <string>

#include "ai/item_verdict_prompt.hpp"
#include "lib/app_context.hpp"
#include "lib/prefs.hpp"
#include "scanner/scan_result.hpp"

namespace pt {

// A copy of the scan with the current exclusions applied, none, or an error text.
Result<std::optional<ScanResult>> find_scan_for_item_verdict(AppContext& ctx,
                                                             const std::string& scan_id,
                                                             const Prefs& prefs);

PromptFeedback load_prompt_feedback(const AppContext& ctx);

}  // namespace pt
