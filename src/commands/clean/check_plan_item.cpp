#include "commands/clean/check_plan_item.hpp"

#include "apps/path_guards.hpp"
#include "clean_plan/protection_rules.hpp"
#include "removal/canonical_path.hpp"
#include "util/byte_path.hpp"
#include "util/fs/file_identity.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

bool is_system_location(const std::string& canonical, const CleanRoots& roots) {
  if (path_equal_or_under(canonical, kTempFoldersRoot)) return false;
  if (!roots.temp_folders_canonical.empty() &&
      path_equal_or_under(canonical, roots.temp_folders_canonical))
    return false;
  for (const char* prefix :
       {"/System", "/bin", "/sbin", "/usr", "/etc", "/var", "/private", "/Library"})
    if (path_equal_or_under(canonical, prefix)) return true;
  return false;
}

// The Trash facility must never be handed a Trash folder, something inside it, or a
// folder holding it.
bool touches_trash_folder(const std::string& path, const std::optional<std::string>& canonical,
                          const TrashFolder& trash) {
  auto related = [](const std::string& a, const std::string& b) {
    return !a.empty() && !b.empty() && (path_equal_or_under(a, b) || path_equal_or_under(b, a));
  };
  if (related(path, trash.path) || related(path, trash.canonical)) return true;
  return canonical && (related(*canonical, trash.path) || related(*canonical, trash.canonical));
}

}  // namespace

TrashFolder trash_folder_of(const PlanEnvironment& env) {
  TrashFolder out;
  out.path = env.trash_folder;
  if (auto c = resolve_canonical_path(env.trash_folder)) out.canonical = *c;
  return out;
}

bool is_trash_item(const DeepCleanItem& item, const TrashFolder& trash) {
  return item.kind == "trash" && item.rule_id == "user-trash" && !trash.path.empty() &&
         item.real_path == trash.path;
}

Result<CheckedPlanItem> check_plan_item(const DeepCleanItem& item, const Prefs& prefs,
                                        const CleanRoots& roots, const TrashFolder& trash,
                                        const PlanEnvironment& env) {
  if (auto invalid = validate_user_path(item.path)) return std::unexpected(*invalid);
  // The checks and the move act on the path's real bytes, not on its text form.
  const std::string& p = item.real_path.empty() ? item.path : item.real_path;
  auto canonical = resolve_canonical_path(p);
  std::optional<std::string> c = canonical ? std::optional<std::string>(*canonical) : std::nullopt;
  if (item.is_protected || is_protected_by_rules(p, prefs) ||
      (c && is_protected_at_removal(p, *c, prefs)) ||
      (!is_trash_item(item, trash) && touches_trash_folder(p, c, trash)))
    return std::unexpected(kPlanPathProtected);
  if (!stat_facts(p)) return std::unexpected(kPlanPathGone);
  if (auto self = lstat_facts(without_trailing_separators(p)); self && self->is_link())
    return std::unexpected(kPlanPathIsLink);
  if (!canonical) return std::unexpected(kPlanPathInaccessible + os_error_text(canonical.error()));
  // An allowed root itself ("~") is never an item.
  if (!is_allowed_clean_root(p, roots) || !is_allowed_clean_root(*canonical, roots) ||
      !is_strictly_inside_clean_root(*canonical, roots))
    return std::unexpected(kPlanPathOutsideRoots);
  if (is_system_location(*canonical, roots)) return std::unexpected(kPlanSystemPath);
  std::uint64_t measured = env.measure(p, kPlanSizeWalkCap);
  if (measured == 0 && item.size_bytes > 0) return std::unexpected(kPlanSizeNowZero);
  auto target = pin_checked_target(p, *canonical);
  if (!target) return std::unexpected(kPlanPathGone);
  return CheckedPlanItem{measured, std::move(*target)};
}

}  // namespace pt
