// clean_items: resolves the selected scan items, hands the clean job to the blocking
// pool and answers the job id at once; the page follows the job through its events.
#include "commands/clean/clean_request.hpp"
#include "commands/clean/resolve_clean_items.hpp"
#include "commands/clean/run_clean_job.hpp"
#include "commands/command_handlers.hpp"
#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "util/ids.hpp"

namespace pt {

Result<Json> cmd_clean_items(AppContext& ctx, ArgReader& args) {
  auto request = args.required<CleanRequest>("request", read_clean_request);
  if (!request) return fail(request.error());
  // The job needs the exclusions only: no key is read from the key store for it.
  auto prefs = load_prefs_for_removal("clean");
  if (!prefs) return fail(prefs.error());

  auto items = resolve_clean_items(*ctx.state->scan_results, request->item_ids);

  CleanJob job;
  job.job_id = uuid_v4();
  job.items = std::move(items);
  job.mode = request->mode;
  job.dry_run = request->dry_run;
  job.prefs = std::move(*prefs);

  log_backend("info", "clean", "Clean job started",
              Json{{"dryRun", job.dry_run},
                   {"itemCount", job.items.size()},
                   {"jobId", job.job_id},
                   {"mode", std::string(clean_mode_log_name(job.mode))},
                   // A fixed member of this record, always 0: an item repeating a path is
                   // found only while the job runs (run_clean_job), not here.
                   {"protectedDuplicateCount", 0}});
  Json answer = Json{{"jobId", job.job_id}};
  AppContext job_ctx = ctx;
  Status queued =
      ctx.pool->submit([job_ctx, job = std::move(job)] { run_clean_job(job_ctx, job); });
  if (!queued) return fail(queued.error());
  return answer;
}

}  // namespace pt
