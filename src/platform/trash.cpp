/*
 * Supplies the default way to open the Trash for emptying: the parent folder is opened first, then
 * the Trash folder relative to that handle.
 */
#include "platform/trash.hpp"

#include <fcntl.h>

#include <cerrno>

#include "util/fs/parent_handle.hpp"
#include "util/text.hpp"

namespace pt {

Result<TrashFolders> Trash::open_trash_folders() const {
  auto handle = open_parent_nofollow(trash_folder());
  if (!handle) return fail(handle.error().text);
  // O_NOFOLLOW makes a link at the folder's own name fail here instead of being entered.
  UniqueFd files(::openat(handle->dir.get(), handle->name.c_str(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!files.valid()) return fail(os_error_text(errno));
  // Read from the open handle, so the mount test judges the very folder that is returned.
  auto facts = fd_facts(files.get());
  if (!facts) return fail(os_error_text(facts.error()));
  if (crosses_mount(handle->dir_facts, *facts)) return fail("the Trash folder is another mount");
  return TrashFolders{std::move(files), *facts, UniqueFd()};
}

}  // namespace pt
