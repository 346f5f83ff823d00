#include "commands/clean/check_clean_item.hpp"

#include <limits>

#include "lib/exclusions.hpp"
#include "removal/canonical_path.hpp"
#include "removal/excluded_paths_at_removal.hpp"
#include "scanner/file_kind_label.hpp"
#include "util/app_paths.hpp"
#include "util/fs/file_identity.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool is_file_candidate(const std::string& kind) {
  return kind == "large-file" || kind == "mail-attachment";
}

// The user's excluded paths, and the program's own data folder (preferences, history,
// logs), which no item may hold or lie in.
std::vector<std::string> protected_entries(const Prefs& prefs) {
  std::vector<std::string> entries = prefs.excludedPaths;
  if (auto own = app_data_dir()) entries.push_back(*own);
  return entries;
}

bool excluded_at_removal(const std::string& path, const std::vector<std::string>& entries) {
  if (path_in_excluded_paths(path, entries)) return true;
  auto canonical = resolve_canonical_path(path);
  std::string c = canonical ? *canonical : std::string();
  if (excluded_path_inside(path, c, entries)) return true;
  return canonical && excluded_by_identity(c, entries);
}

}  // namespace

std::uint64_t clean_size_limit(std::uint64_t s) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t tripled = s > kMax / 3 ? kMax : s * 3;
  return tripled / 2 + 1048576;
}

Result<CheckedCleanItem> check_clean_item(const CleanItem& item, CleanMode mode, const Prefs& prefs,
                                          const CleanRoots& roots, const RemovalHooks& hooks) {
  // A path text with U+FFFD was made from bytes that were not UTF-8; the text names
  // another file than the one scanned, if any.
  if (item.path.find(kReplacementCharacter) != std::string::npos) return std::unexpected(kPathGone);
  const std::string p = expand_tilde(item.path);
  if (!stat_facts(p)) return std::unexpected(kPathGone);
  if (excluded_at_removal(p, prefs.excludedPaths)) return std::unexpected(kPathExcluded);
  if (item.app && app_in_excluded_apps(*item.app, std::nullopt, prefs.excludedApps))
    return std::unexpected(kAppExcluded);
  if (auto self = lstat_facts(without_trailing_separators(p)); self && self->is_link())
    return std::unexpected(kPathIsLink);
  if (hooks.within_checks) hooks.within_checks();
  auto canonical = resolve_canonical_path(p);
  if (!canonical) return std::unexpected(kPathInaccessible + os_error_text(canonical.error()));
  if (!is_allowed_clean_root(p, roots)) return std::unexpected(kPathOutsideRoots);
  // An allowed root itself ("~", "~/.", "~/x/..") is never an item.
  if (!is_allowed_clean_root(*canonical, roots) ||
      !is_strictly_inside_clean_root(*canonical, roots))
    return std::unexpected(kRealPathOutsideRoots);
  auto facts = stat_facts(p);
  if (!facts) return std::unexpected(kMetadataUnreadable + os_error_text(facts.error()));
  auto target = pin_checked_target(p, *canonical);
  if (!target) return std::unexpected(kPathGone);
  // The removal acts on the pinned canonical path: test it again (a folder on the way
  // may have become a link since the exclusion test above), now with the program's own
  // data folder too.
  if (excluded_at_removal(target->path, protected_entries(prefs)))
    return std::unexpected(kPathExcluded);
  if (is_file_candidate(item.kind) && !facts->is_regular()) return std::unexpected(kNoLongerAFile);
  if (item.type && !item.type->empty()) {
    std::string current = file_kind_label(p).value_or("未知");
    if (current != *item.type)
      return std::unexpected("项目类型已变化：扫描时 " + *item.type + "，当前 " + current);
  }
  if (mode == CleanMode::permanent_delete && item.safety == Safety::risky)
    return std::unexpected(kRiskyNoDelete);
  std::uint64_t measured = path_size(target->path, kCleanSizeWalkCap);
  if (measured == 0 && item.size > 0) return std::unexpected(kSizeNowZero);
  if (item.size > 0 && measured > clean_size_limit(item.size))
    return std::unexpected("路径大小变化过大：扫描时 " + std::to_string(item.size) + "，当前 " +
                           std::to_string(measured));
  return CheckedCleanItem{measured, std::move(*target)};
}

}  // namespace pt
