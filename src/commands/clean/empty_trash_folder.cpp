#include "commands/clean/empty_trash_folder.hpp"

#include <cerrno>
#include <optional>

#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "util/removal/file_identity.hpp"
#include "util/removal/link_remover.hpp"
#include "util/removal/parent_handle.hpp"
#include "util/removal/permanent_remover.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

std::expected<void, RemovalError> remove_entry(const std::string& path, const RemovalHooks& hooks) {
  auto facts = lstat_facts(path);
  if (!facts) {
    if (facts.error() == ENOENT) return {};
    return std::unexpected(RemovalError{RemovalError::Kind::Failed, os_error_text(facts.error())});
  }
  if (facts->is_link()) return remove_checked_link(path, facts->id);
  // The folder is canonical and the entry no link, so the entry's path is canonical.
  auto target = pin_checked_target(path, path);
  if (!target) return std::unexpected(target.error());
  return remove_permanently(*target, hooks);
}

}  // namespace

Status empty_trash_folder(const CheckedTarget& folder, const RemovalHooks& hooks) {
  // Still the folder that was checked, reached without following a link.
  if (auto handle = open_checked_entry(folder.path, folder.identity); !handle)
    return fail(handle.error().text);
  auto listing = list_directory(folder.path, false, nullptr);
  if (listing.open_error != 0) return fail(os_error_text(listing.open_error));
  std::optional<std::string> first_error;
  for (const auto& entry : listing.entries) {
    std::string path = path_join(folder.path, entry.name);
    auto removed = remove_entry(path, hooks);
    if (removed) continue;
    // Gone in the meantime: nothing left to remove.
    if (removed.error().kind == RemovalError::Kind::TargetChanged && !lstat_facts(path)) continue;
    if (!first_error) first_error = removed.error().text;
  }
  if (listing.read_error != 0 && !first_error) first_error = os_error_text(listing.read_error);
  if (first_error) return fail(*first_error);
  return {};
}

}  // namespace pt
