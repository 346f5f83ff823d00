#include "commands/clean/empty_trash_folder.hpp"

#include <cerrno>
#include <optional>

#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "util/removal/canonical_path.hpp"
#include "util/removal/file_identity.hpp"
#include "util/removal/link_remover.hpp"
#include "util/removal/parent_handle.hpp"
#include "util/removal/permanent_remover.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

std::expected<void, RemovalError> remove_entry(const std::string& path) {
  auto facts = lstat_facts(path);
  if (!facts) {
    if (facts.error() == ENOENT) return {};
    return std::unexpected(RemovalError{RemovalError::Kind::Failed, os_error_text(facts.error())});
  }
  if (facts->is_link()) return remove_checked_link(path, facts->id);
  // The folder is canonical and the entry no link, so the entry's path is canonical.
  auto target = pin_checked_target(path, path);
  if (!target) return std::unexpected(target.error());
  return remove_permanently(*target);
}

// Only a regular file (not a link) inside the folder that holds the Trash folder.
void remove_record(const std::string& record, const std::string& trash_root) {
  if (record.empty() || trash_root.empty()) return;
  auto facts = lstat_facts(record);
  if (!facts || !facts->is_regular()) return;
  auto canonical = resolve_canonical_path(record);
  if (!canonical || !path_strictly_under(*canonical, trash_root)) return;
  if (auto target = pin_checked_target(record, *canonical)) (void)remove_permanently(*target);
}

}  // namespace

Status empty_trash_folder(const CheckedTarget& folder, const Trash* trash) {
  // Still the folder that was checked, reached without following a link.
  if (auto handle = open_checked_entry(folder.path, folder.identity); !handle)
    return fail(handle.error().text);
  auto listing = list_directory(folder.path, false, nullptr);
  if (listing.open_error != 0) return fail(os_error_text(listing.open_error));
  std::optional<std::string> first_error;
  for (const auto& entry : listing.entries) {
    std::string path = path_join(folder.path, entry.name);
    auto removed = remove_entry(path);
    if (removed) {
      if (trash) remove_record(trash->trash_record_of(entry.name), path_parent(folder.path));
      continue;
    }
    // Gone in the meantime: nothing left to remove.
    if (removed.error().kind == RemovalError::Kind::TargetChanged && !lstat_facts(path)) continue;
    if (!first_error) first_error = removed.error().text;
  }
  if (listing.read_error != 0 && !first_error) first_error = os_error_text(listing.read_error);
  if (first_error) return fail(*first_error);
  return {};
}

}  // namespace pt
