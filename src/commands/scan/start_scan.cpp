// start_scan: the Full Disk Access gate, a new scan id with its cancel flag, the
// completed options, and the scan job on the blocking pool; answers at once.
#include <atomic>
#include <memory>

#include "ai/ai_provider_selection.hpp"
#include "commands/command_handlers.hpp"
#include "commands/scan/scan_job.hpp"
#include "lib/log_files.hpp"
#include "lib/permission_probes.hpp"
#include "lib/prefs_store.hpp"
#include "util/ids.hpp"

namespace pt {
namespace {

// Passed to full_disk_access_hint, so the refusal the user reads is about this action.
inline constexpr const char* kScanAction = "开始全盘扫描";

// Absent flags become false, absent exclusion lists the preferences' lists; a list that
// was given (even empty) stays.
ScanOptions complete_scan_options(ScanOptions options, const Prefs& prefs) {
  // The test asks whether a value was given, not whether it is true: an explicit false stays.
  // After these lines both flags hold a value, which the log context in cmd_start_scan relies on
  // when it dereferences them.
  if (!options.include_hidden) options.include_hidden = false;
  if (!options.aggressive) options.aggressive = false;
  if (!options.excluded_paths) options.excluded_paths = prefs.excludedPaths;
  if (!options.excluded_apps) options.excluded_apps = prefs.excludedApps;
  return options;
}

// An absent list counts as 0, just like an empty one, so the log line does not tell the two apart.
std::size_t count_of(const std::optional<std::vector<std::string>>& list) {
  return list ? list->size() : 0;
}

}  // namespace

Result<Json> cmd_start_scan(AppContext& ctx, ArgReader& args) {
  auto options = args.optional<ScanOptions>("options", read_scan_options);
  if (!options) return fail(options.error());

  PermissionState permissions = check_permission_probes(ctx.roots);
  // Any state but granted stops here, before an id or a cancel flag exists, so a refused start
  // leaves nothing to undo.
  if (permissions.full_disk_access != FullDiskAccessState::granted) {
    Json context = Json::object();
    context["fullDiskAccess"] = full_disk_access_to_json(permissions.full_disk_access);
    context["blockedHints"] = permission_hints_to_json(permissions.blocked_hints);
    log_backend("warn", "scan", "Scan blocked because Full Disk Access is missing", context);
    return fail(full_disk_access_hint(permissions, kScanAction));
  }

  std::string scan_id = uuid_v4();
  CancelFlag cancel = std::make_shared<std::atomic<bool>>(false);
  // The map and the job share this one atomic, which is how cancel_scan reaches a running scan. It
  // is registered before the job is queued; otherwise a quick job could erase its entry first and
  // the late insert would stay behind.
  ctx.state->scan_jobs->update([&](auto& jobs) { jobs[scan_id] = cancel; });

  Prefs prefs = load_prefs_or_default(ctx);
  ScanOptions completed = complete_scan_options(options->value_or(ScanOptions{}), prefs);
  std::optional<AiProviderConfig> provider = select_ai_provider(prefs);

  // Filled before the job is built, because completed is moved into it below.
  Json context = Json::object();
  context["scanId"] = scan_id;
  context["rootCount"] = count_of(completed.roots);
  context["categoryCount"] = count_of(completed.categories);
  context["includeHidden"] = *completed.include_hidden;
  context["aggressive"] = *completed.aggressive;
  context["excludedPathCount"] = count_of(completed.excluded_paths);
  context["excludedAppCount"] = count_of(completed.excluded_apps);
  log_backend("info", "scan", "Scan started", context);

  auto job = std::make_shared<ScanJob>(ScanJob{
      .scan_id = scan_id,
      .prefs = std::move(prefs),
      .options = std::move(completed),
      .cancel = cancel,
      .provider = std::move(provider),
  });
  // The job may outlive this call, so it works on its own copy of the context instead of the
  // caller's reference.
  AppContext job_ctx = ctx;
  Status queued = ctx.pool->submit([job_ctx, job] { run_scan_job(job_ctx, std::move(*job)); });
  // A job that was never queued cannot run its own cleanup, so the flag registered above is taken
  // out here.
  if (!queued) {
    (void)ctx.state->scan_jobs->update([&](auto& jobs) { jobs.erase(scan_id); });
    return fail(queued.error());
  }

  Json answer = Json::object();
  answer["scanId"] = scan_id;
  return answer;
}

}  // namespace pt
