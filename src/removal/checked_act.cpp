/*
 * Carries out the final step on an item that was already checked and pinned. act_on_checked runs
 * the hook, then sends the item either to the Trash or to permanent removal, where the home-folder
 * rules are tested once more. Errors from both ways pass through one helper that picks the job's
 * text. `s.target` must be set, because it is dereferenced without a test.
 */
#include "removal/checked_act.hpp"

#include "platform/process_runner.hpp"
#include "removal/link_remover.hpp"
#include "removal/permanent_remover.hpp"
#include "removal/trash_checked.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

Status failure(const RemovalJob& job, const RemovalError& error) {
  // Only TargetChanged gets its own text; every other kind reads as a general failure with the
  // remover's description filled in.
  const auto& template_text = error.kind == RemovalError::Kind::TargetChanged
                                  ? job.texts.act_target_changed
                                  : job.texts.act_failed;
  return fail(fill_text(template_text, {error.text}));
}

Status move_to_trash(const RemovalJob& job, const CheckedTarget& target, Trash* trash) {
  if (!trash)
    return fail(
        fill_text(job.texts.act_failed, {std::string(kTrashOperationFailed) + kNotAvailableHere}));
  auto moved = move_checked_to_trash(*trash, target);
  if (!moved) return failure(job, moved.error());
  return {};
}

// The order matters: an item already gone succeeds before the home folder is looked at, so it does
// so even when no home could be resolved.
Status delete_permanently(const RemovalJob& job, const RemovalSubject& s) {
  // Vanished after the checks: counts as removed.
  if (!(s.entry_itself ? lstat_facts(without_trailing_separators(s.path)) : stat_facts(s.path)))
    return {};
  if (!job.roots || !job.roots->home) return fail(std::string(job.texts.cannot_resolve_home));
  // The path as given and the object it leads to must both be inside the home folder;
  // an allowed temporary folder reached through a link in the home is not.
  const HomeBoundary& home = *job.roots->home;
  bool path_in_home =
      path_equal_or_under(s.path, home.path) || path_equal_or_under(s.path, home.canonical);
  // The pinned path is compared strictly, so the home folder itself is refused here although the
  // test above accepts it.
  if (!path_in_home || !is_strictly_inside_home(s.target->path, *job.roots))
    return fail(std::string(job.texts.outside_home));
  // A pinned link goes to the link remover together with its identity, so its target is not what
  // gets removed.
  auto removed = s.target->is_link ? remove_checked_link(s.target->path, s.target->identity)
                                   : remove_permanently(*s.target);
  if (!removed) return failure(job, removed.error());
  return {};
}

}  // namespace

Status act_on_checked(const RemovalJob& job, const RemovalSubject& s, RemovalAct act, Trash* trash,
                      const RemovalHooks& hooks) {
  if (hooks.between_check_and_act) hooks.between_check_and_act(*s.target);
  return act == RemovalAct::move_to_trash ? move_to_trash(job, *s.target, trash)
                                          : delete_permanently(job, s);
}

}  // namespace pt
