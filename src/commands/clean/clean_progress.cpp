/*
 * Turns a progress record into the JSON the page receives and emits it under the clean job's event
 * name. The one-click job reuses the conversion but emits the result under its own event name.
 */
#include "commands/clean/clean_progress.hpp"

#include "lib/app_context.hpp"
#include "util/record_fields.hpp"

namespace pt {

Json clean_progress_to_json(const CleanProgressEvent& event) {
  Json out = Json::object();
  out["jobId"] = event.job_id;
  out["progress"] = progress_value(event.progress);
  out["phase"] = event.phase;
  // The key is written even when there is no current item, so the payload keeps the same members
  // throughout a job.
  out["currentPath"] = optional_to_json(event.current_path);
  out["cleanedBytes"] = event.cleaned_bytes;
  out["failedCount"] = event.failed_count;
  out["lastFailureReason"] = optional_to_json(event.last_failure_reason);
  return out;
}

void emit_clean_progress(const AppContext& ctx, const CleanProgressEvent& event) {
  ctx.emit(kCleanProgressEvent, clean_progress_to_json(event));
}

}  // namespace pt
