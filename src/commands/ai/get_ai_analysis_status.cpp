// get_ai_analysis_status: whether the background analysis of a scan is still running.
// With get_ai_analysis_result answering null it tells "the answer is still coming"
// from "no analysis ran for this scan". Never rejects after reading its argument.
#include "commands/ai/running_ai_analysis.hpp"
#include "commands/command_handlers.hpp"

namespace pt {

Result<Json> cmd_get_ai_analysis_status(AppContext& ctx, ArgReader& args) {
  auto scan_id = args.required_text("scanId");
  if (!scan_id) return fail(scan_id.error());
  Json answer = Json::object();
  answer["running"] = is_ai_analysis_running(*ctx.state, *scan_id);
  return answer;
}

}  // namespace pt
