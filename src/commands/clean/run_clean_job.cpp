#include "commands/clean/run_clean_job.hpp"

#include <chrono>

#include "commands/clean/check_clean_item.hpp"
#include "commands/clean/clean_progress.hpp"
#include "commands/clean/forget_cleaned_items.hpp"
#include "lib/clean_failure.hpp"
#include "lib/clean_history_store.hpp"
#include "lib/clean_rule_refs.hpp"
#include "lib/log_files.hpp"
#include "removal/checked_act.hpp"
#include "util/byte_path.hpp"
#include "util/exception_text.hpp"
#include "util/saturating.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

constexpr const char* kLogTarget = "clean";

}  // namespace

void run_clean_job(const AppContext& ctx, const CleanJob& job, const RemovalHooks& hooks) {
  const std::size_t n = job.items.size();
  const float d = static_cast<float>(n == 0 ? 1 : n);
  std::uint64_t cleaned = 0;
  std::vector<CleanFailure> failures;
  std::vector<CleanHistoryItem> removed;
  // The paths this job already took away (a dry run: would take away). An item at or
  // below one of them, such as a folder listed in two categories, went with it: it is
  // neither checked nor removed again, and it is not an item of the history's counts.
  std::vector<std::string> taken_paths;
  std::vector<CleanItem> counted;

  auto progress = [&](float value, const char* phase, std::optional<std::string> current) {
    emit_clean_progress(
        ctx,
        CleanProgressEvent{
            job.job_id, value, phase, std::move(current), cleaned, failures.size(),
            failures.empty() ? std::nullopt : std::optional<std::string>(failures.back().reason)});
  };
  auto announce = [&](std::size_t i, const CleanItem& item) {
    progress(static_cast<float>(i) / d, job.dry_run ? kPhaseEstimate : kPhaseMoveToTrash,
             item.path);
  };
  auto record_failure = [&](const CleanItem& item, std::string reason) {
    if (!job.dry_run)
      log_backend("warn", kLogTarget, "Clean item failed validation or deletion",
                  Json{{"error", reason}, {"item", item.id}, {"jobId", job.job_id}});
    failures.push_back(make_clean_failure(item, std::move(reason)));
  };

  for (std::size_t i = 0; i < n; ++i) {
    const CleanItem& item = job.items[i];
    const std::size_t counts_before = counted.size();
    // Whatever escapes one item is that item's failure: the job goes on, and the page
    // still gets its final event.
    try {
      RemovalSubject subject = clean_removal_subject(item, job.mode, job.prefs);
      if (path_equal_or_under_any(subject.path, taken_paths)) {
        announce(i, item);
        continue;
      }
      counted.push_back(item);
      RemovalJob removal = clean_removal_job(job.prefs, clean_roots(ctx.roots));
      Status checked = run_removal_checks(removal, subject, hooks);
      announce(i, item);
      if (!checked) {
        record_failure(item, checked.error());
        continue;
      }
      if (!job.dry_run) {
        RemovalAct act = job.mode == CleanMode::trash ? RemovalAct::move_to_trash
                                                      : RemovalAct::delete_permanently;
        if (Status done = act_on_checked(removal, subject, act, ctx.trash.get(), hooks); !done) {
          record_failure(item, done.error());
          continue;
        }
        removed.push_back(CleanHistoryItem{item.id, item.name, item.path, subject.measured_size,
                                           item.safety, item.kind, item.rule_id,
                                           item.rule_version});
      }
      cleaned = saturating_add(cleaned, subject.measured_size);
      taken_paths.push_back(subject.path);
    } catch (...) {
      if (counted.size() == counts_before) counted.push_back(item);
      record_failure(item, current_exception_text());
    }
  }

  // Forgotten and recorded before the final event, so a page that reloads the scan or
  // reads the history on it sees the clean's outcome.
  if (!job.dry_run) {
    forget_cleaned_items(ctx, removed);
    CleanHistoryEntry entry;
    entry.id = job.job_id;
    entry.kind = "clean";
    entry.title = "智能清理";
    entry.completed_at = rfc3339_utc(std::chrono::system_clock::now());
    entry.freed_bytes = cleaned;
    entry.item_count = counted.size();
    entry.succeeded_count = counted.size() > failures.size() ? counted.size() - failures.size() : 0;
    entry.failed_count = failures.size();
    entry.items = std::move(removed);
    entry.failures = failures;
    entry.rules = clean_rule_refs(counted);
    // A failure is logged by the store; the items are already gone.
    (void)store_clean_history_entry(entry, history_retention(job.prefs));
  }
  progress(1.0f, kPhaseDone, std::nullopt);
  log_backend(failures.empty() ? "info" : "warn", kLogTarget, "Clean job finished",
              Json{{"cleanedBytes", cleaned},
                   {"failedCount", failures.size()},
                   {"itemCount", counted.size()},
                   {"jobId", job.job_id}});
}

}  // namespace pt
