// record_ai_feedback and get_ai_feedback_summary: the user's reactions to AI advice and
// their summary, answered in the summary's field order.
#include "ai/feedback/ai_feedback_store.hpp"
#include "commands/command_handlers.hpp"

namespace pt {

Result<Json> cmd_record_ai_feedback(AppContext&, ArgReader& args) {
  auto request =
      args.required<AiRecommendationFeedbackRequest>("request", read_ai_feedback_request);
  if (!request) return fail(request.error());
  auto summary = record_ai_feedback(*request);
  if (!summary) return fail(summary.error());
  return ai_feedback_summary_record_json(*summary);
}

Result<Json> cmd_get_ai_feedback_summary(AppContext&, ArgReader&) {
  return ai_feedback_summary_record_json(load_ai_feedback_summary());
}

}  // namespace pt
