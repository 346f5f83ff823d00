/*
 * Describes a one-click plan item to the shared removal pipeline: which checks run, in what order,
 * and what counts as protected. The job combines the protection rules with a guard around the
 * Trash folder, comparing both the path and its canonical form. The plan's own Trash item is let
 * past that guard, but not past the rules.
 */
#include "commands/clean/check_plan_item.hpp"

#include "clean_plan/protection_rules.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"

namespace pt {
namespace {

// The Trash facility must never be handed a Trash folder, something inside it, or a
// folder holding it.
bool touches_trash_folder(const std::string& path, const std::optional<std::string>& canonical,
                          const TrashFolder& trash) {
  // Related in either direction: with a Trash at /h/.Trash, both /h/.Trash/x and /h match. An
  // empty path matches nothing, so an unset Trash folder doesn't block other items.
  auto related = [](const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && (path_equal_or_under(a, b) || path_equal_or_under(b, a));
  };
  if (related(path, trash.path) || related(path, trash.canonical)) return true;
  // The canonical path is compared too, because a path through a linked parent folder can lead to
  // the Trash without looking like it.
  return canonical && (related(*canonical, trash.path) || related(*canonical, trash.canonical));
}

}  // namespace

TrashFolder trash_folder_of(const PlanEnvironment& env) {
  TrashFolder out;
  out.path = env.trash_folder;
  // If the folder can't be resolved, `canonical` stays empty and the comparisons rest on the plain
  // path.
  if (auto c = resolve_canonical_path(env.trash_folder)) out.canonical = *c;
  return out;
}

bool is_trash_item(const DeepCleanItem& item, const TrashFolder& trash) {
  return item.kind == "trash" && item.rule_id == "user-trash" && !trash.path.empty() &&
         item.real_path == trash.path;
}

RemovalJob plan_removal_job(const DeepCleanItem& item, const Prefs& prefs, const CleanRoots& roots,
                            const TrashFolder& trash, const PlanEnvironment& env) {
  using C = RemovalCheck;
  bool trash_item = is_trash_item(item, trash);
  // The callbacks hold `prefs` and `env` by reference, so both must outlive the returned job;
  // `trash` is copied into it.
  return RemovalJob{
      .texts = kPlanTexts,
      .checks = {C::text_valid, C::marked_protected, C::protected_by_rules, C::present,
                 C::not_a_link, C::canonical, C::in_roots, C::real_in_roots, C::not_system,
                 C::pinned, C::pinned_not_excluded, C::size_not_zero},
      .protected_by =
          [&prefs, trash, trash_item](const std::string& p, const std::optional<std::string>& c) {
            // With a canonical path the removal-time check sees both forms; without one, the rules
            // judge the plain path alone.
            bool by_rules =
                c ? is_protected_at_removal(p, *c, prefs) : is_protected_by_rules(p, prefs);
            return by_rules || (!trash_item && touches_trash_folder(p, c, trash));
          },
      .roots = roots,
      .system_roots = env.roots,
      .measure = [&env](const std::string& p) { return env.measure(p, kPlanSizeWalkCap); },
  };
}

RemovalSubject plan_removal_subject(const DeepCleanItem& item) {
  RemovalSubject s;
  s.text = item.path;
  // The checks and the move act on the path's real bytes, not on its text form.
  s.path = item.real_path.empty() ? item.path : item.real_path;
  if (item.is_protected) s.marked_protected = std::string(kRemovalPathProtected);
  s.scanned_size = item.size_bytes;
  return s;
}

}  // namespace pt
