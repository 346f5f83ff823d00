#include "commands/clean/run_clean_job.hpp"

#include <chrono>

#include "commands/clean/check_clean_item.hpp"
#include "commands/clean/clean_progress.hpp"
#include "commands/clean/clean_rule_refs.hpp"
#include "commands/clean/forget_cleaned_items.hpp"
#include "commands/storage/clean_history_store.hpp"
#include "lib/clean_failure.hpp"
#include "lib/log_files.hpp"
#include "removal/permanent_remover.hpp"
#include "removal/trash_checked.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/exception_text.hpp"
#include "util/fs/file_identity.hpp"
#include "util/saturating.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

constexpr const char* kLogTarget = "clean";

std::string act_failure_text(const RemovalError& error) {
  // The object checked is no longer at its path: for the user, it is gone.
  return error.kind == RemovalError::Kind::TargetChanged ? kPathGone : error.text;
}

Status move_to_trash(const AppContext& ctx, const CheckedTarget& target) {
  if (!ctx.trash)
    return fail(std::string("Error during a `trash` operation: ") + kNotAvailableHere);
  auto moved = move_checked_to_trash(*ctx.trash, target);
  if (!moved) return fail(act_failure_text(moved.error()));
  return {};
}

Status delete_permanently(const AppContext& ctx, const CleanItem& item,
                          const CheckedTarget& target) {
  const std::string p = expand_tilde(item.path);
  if (!stat_facts(p)) return {};  // vanished after the checks: counts as removed
  CleanRoots roots = clean_roots(ctx.roots);
  if (!roots.home) return fail(kCannotResolveHome);
  // The path as given and the object it leads to must both be inside the home folder;
  // an allowed temporary folder reached through a link in the home is not.
  bool path_in_home =
      path_equal_or_under(p, roots.home->path) || path_equal_or_under(p, roots.home->canonical);
  if (!path_in_home || !is_strictly_inside_home(target.path, roots))
    return fail(kOutsideHomeForDelete);
  auto removed = remove_permanently(target);
  if (!removed) return fail(act_failure_text(removed.error()));
  return {};
}

}  // namespace

void run_clean_job(const AppContext& ctx, const CleanJob& job, const RemovalHooks& hooks) {
  const std::size_t n = job.items.size();
  const float d = static_cast<float>(n == 0 ? 1 : n);
  std::uint64_t cleaned = 0;
  std::vector<CleanFailure> failures;
  std::vector<CleanHistoryItem> removed;

  auto progress = [&](float value, const char* phase, std::optional<std::string> current) {
    emit_clean_progress(
        ctx,
        CleanProgressEvent{
            job.job_id, value, phase, std::move(current), cleaned, failures.size(),
            failures.empty() ? std::nullopt : std::optional<std::string>(failures.back().reason)});
  };
  auto record_failure = [&](const CleanItem& item, std::string reason) {
    if (!job.dry_run)
      log_backend("warn", kLogTarget, "Clean item failed validation or deletion",
                  Json{{"error", reason}, {"item", item.id}, {"jobId", job.job_id}});
    failures.push_back(make_clean_failure(item, std::move(reason)));
  };

  for (std::size_t i = 0; i < n; ++i) {
    const CleanItem& item = job.items[i];
    // Whatever escapes one item is that item's failure: the job goes on, and the page
    // still gets its final event.
    try {
      auto checked = check_clean_item(item, job.mode, job.prefs, clean_roots(ctx.roots), hooks);
      progress(static_cast<float>(i) / d, job.dry_run ? kPhaseEstimate : kPhaseMoveToTrash,
               item.path);
      if (!checked) {
        record_failure(item, checked.error());
        continue;
      }
      if (!job.dry_run) {
        if (hooks.between_check_and_act) hooks.between_check_and_act(checked->target);
        Status done = job.mode == CleanMode::trash ? move_to_trash(ctx, checked->target)
                                                   : delete_permanently(ctx, item, checked->target);
        if (!done) {
          record_failure(item, done.error());
          continue;
        }
        removed.push_back(CleanHistoryItem{item.id, item.name, item.path, checked->measured_size,
                                           item.safety, item.kind, item.rule_id,
                                           item.rule_version});
      }
      cleaned = saturating_add(cleaned, checked->measured_size);
    } catch (...) {
      record_failure(item, current_exception_text());
    }
  }

  // Before the final event, so a page that reloads the scan on it no longer sees them.
  if (!job.dry_run) forget_cleaned_items(ctx, removed);
  progress(1.0f, kPhaseDone, std::nullopt);
  if (!job.dry_run) {
    CleanHistoryEntry entry;
    entry.id = job.job_id;
    entry.kind = "clean";
    entry.title = "智能清理";
    entry.completed_at = rfc3339_utc(std::chrono::system_clock::now());
    entry.freed_bytes = cleaned;
    entry.item_count = n;
    entry.succeeded_count = n > failures.size() ? n - failures.size() : 0;
    entry.failed_count = failures.size();
    entry.items = std::move(removed);
    entry.failures = failures;
    entry.rules = clean_rule_refs(job.items);
    // A failure is logged by the append; the job's outcome is already told.
    (void)append_clean_history(ctx, entry);
  }
  log_backend(failures.empty() ? "info" : "warn", kLogTarget, "Clean job finished",
              Json{{"cleanedBytes", cleaned},
                   {"failedCount", failures.size()},
                   {"itemCount", n},
                   {"jobId", job.job_id}});
}

}  // namespace pt
