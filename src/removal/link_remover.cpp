/*
 * Unlinks one symbolic link by name inside its opened parent folder, once the entry found there is
 * a link with the recorded identity.
 */
#include "removal/link_remover.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "util/fs/parent_handle.hpp"
#include "util/text.hpp"

namespace pt {

std::expected<void, RemovalError> remove_checked_link(const std::string& path,
                                                      const FileIdentity& expected) {
  auto handle = open_parent_nofollow(path);
  if (!handle) return std::unexpected(handle.error());
  if (!handle->entry.is_link() || handle->entry.id != expected)
    return std::unexpected(
        RemovalError{RemovalError::Kind::TargetChanged, "the path now names another object"});
  // Flag 0 removes the entry itself; unlinkat does not follow a link in the last component.
  if (::unlinkat(handle->dir.get(), handle->name.c_str(), 0) != 0)
    return std::unexpected(RemovalError{RemovalError::Kind::Failed, os_error_text(errno)});
  return {};
}

}  // namespace pt
