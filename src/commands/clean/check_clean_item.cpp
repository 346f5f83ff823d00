/*
 * Maps a scan item and the user's prefs onto the shared removal pipeline. The job holds the
 * ordered checks and their limits, the subject holds one item's facts, and running the checks
 * writes the measured size and pinned target back into that subject. The caller gets those two
 * values, or the error of the failed check.
 */
#include "commands/clean/check_clean_item.hpp"

#include "commands/clean/run_clean_job.hpp"
#include "lib/exclusions.hpp"
#include "scanner/file_kind_label.hpp"
#include "util/app_paths.hpp"

namespace pt {

RemovalJob clean_removal_job(const Prefs& prefs, const CleanRoots& roots) {
  using C = RemovalCheck;
  return RemovalJob{
      .texts = kCleanTexts,
      .checks = {C::text_lossless, C::excluded, C::app_excluded, C::present, C::not_a_link,
                 C::canonical, C::in_roots, C::real_in_roots, C::status_readable, C::pinned,
                 C::pinned_not_excluded, C::still_a_file, C::type_unchanged, C::risk_allowed,
                 C::size_not_zero, C::size_within_limit},
      .excluded_entries = prefs.excludedPaths,
      .roots = roots,
      .type_label = [](const std::string& p) { return file_kind_label(p).value_or("未知"); },
      .measure = [](const std::string& p) { return path_size(p, kCleanSizeWalkCap); },
  };
}

RemovalSubject clean_removal_subject(const CleanItem& item, CleanMode mode, const Prefs& prefs) {
  RemovalSubject s;
  s.text = item.path;
  // The stored text stays beside the expanded path: for "~/a", `text` keeps the tilde while `path`
  // starts at the home folder.
  s.path = expand_tilde(item.path);
  s.must_be_file = item.kind == "large-file" || item.kind == "mail-attachment";
  // An item without an application can't be refused by this check.
  s.app_excluded = item.app && app_in_excluded_apps(*item.app, std::nullopt, prefs.excludedApps);
  s.expected_type = item.type;
  // The same risky item passes this check in trash mode, since only permanent deletion is refused.
  s.risky_refused = mode == CleanMode::permanent_delete && item.safety == Safety::risky;
  s.scanned_size = item.size;
  return s;
}

Result<CheckedCleanItem> check_clean_item(const CleanItem& item, CleanMode mode, const Prefs& prefs,
                                          const CleanRoots& roots, const RemovalHooks& hooks) {
  RemovalJob job = clean_removal_job(prefs, roots);
  RemovalSubject s = clean_removal_subject(item, mode, prefs);
  if (Status checked = run_removal_checks(job, s, hooks); !checked) return fail(checked.error());
  // The target is read only after the checks have passed; it is moved out, so the subject is spent
  // here.
  return CheckedCleanItem{s.measured_size, std::move(*s.target)};
}

}  // namespace pt
