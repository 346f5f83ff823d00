#include "removal/trash_checked.hpp"

#include "removal/excluded_paths_at_removal.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"
#include "util/fs/parent_handle.hpp"

namespace pt {
namespace {

// The folder holding all of the Trash: the freedesktop layout keeps the entries in
// Trash/files and their records in Trash/info, side by side.
std::string trash_root(const Trash& trash) {
  std::string folder = trash.trash_folder();
  if (path_file_name(folder) == "files") return path_parent(folder);
  return folder;
}

// The target (canonical) is the Trash, lies in it or holds it, by text or by identity.
// Moving an entry again would give it a record pointing into the Trash and orphan its
// real one; the Trash cannot move into itself.
bool touches_trash(const Trash& trash, const std::string& target) {
  std::string root = trash_root(trash);
  if (root.empty() || root[0] != '/') return false;
  auto related = [&](const std::string& folder) {
    return path_equal_or_under(target, folder) || path_equal_or_under(folder, target);
  };
  if (related(root)) return true;
  if (auto canonical = resolve_canonical_path(root); canonical && related(*canonical)) return true;
  return excluded_by_identity(target, {root});
}

}  // namespace

std::expected<void, RemovalError> move_checked_to_trash(Trash& trash, const CheckedTarget& target,
                                                        const RemovalHooks& hooks) {
  if (hooks.between_check_and_act) hooks.between_check_and_act(target);
  if (touches_trash(trash, target.path))
    return std::unexpected(RemovalError{RemovalError::Kind::Failed, kTrashHoldsItText});
  auto handle = open_checked_entry(target.path, target.identity);
  if (!handle) return std::unexpected(handle.error());
  // From here on the entry is reached through its pinned folder only.
  auto moved = trash.move_to_trash(
      TrashSource{handle->dir.get(), handle->name, target.identity, target.path});
  if (!moved) {
    if (moved.error().kind == RemovalError::Kind::TargetChanged) return moved;
    return std::unexpected(
        RemovalError{RemovalError::Kind::Failed, kTrashOperationFailed + moved.error().text});
  }
  return {};
}

}  // namespace pt
