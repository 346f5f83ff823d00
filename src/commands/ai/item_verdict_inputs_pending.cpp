// Stand-ins until the scan analysis lands: the stored scan with the exclusions applied
// (as get_scan_results finds it), and the summary of no feedback.
#include "commands/ai/item_verdict_inputs.hpp"
#include "scanner/scan_lookup.hpp"
#include "state/app_state.hpp"

namespace pt {

Result<std::optional<ScanResult>> find_scan_for_item_verdict(AppContext& ctx,
                                                             const std::string& scan_id,
                                                             const Prefs& prefs) {
  auto found = find_scan_result(*ctx.state->scan_results, scan_id);
  if (!found) return std::optional<ScanResult>();
  store_scan_result(*ctx.state->scan_results, *found);
  apply_scan_exclusions(*found, prefs);
  return found;
}

PromptFeedback load_prompt_feedback(const AppContext&) {
  PromptFeedback out;
  out.summary = {{"avoidSmallItemsBelowBytes", nullptr},
                 {"cleanupStyle", "neutral"},
                 {"notes", SortedJson::array()},
                 {"oftenAcceptedCategories", SortedJson::array()},
                 {"oftenRejectedCategories", SortedJson::array()},
                 {"preferManualReview", false},
                 {"protectedApps", SortedJson::array()},
                 {"sampleSize", 0},
                 {"updatedAt", nullptr}};
  return out;
}

}  // namespace pt
