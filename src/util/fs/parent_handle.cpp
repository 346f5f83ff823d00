/*
 * Walks an absolute path one component at a time and ends with an open handle on the last folder
 * and the facts of the entry in it. split_checked rejects a path before anything is opened,
 * open_parent_nofollow does the walk, and open_checked_entry compares the entry found with the
 * identity expected.
 */
#include "util/fs/parent_handle.hpp"

#include <fcntl.h>

#include <cerrno>
#include <vector>

#include "util/fs/fs_calls.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

RemovalError changed(std::string why) {
  return RemovalError{RemovalError::Kind::TargetChanged, std::move(why)};
}

RemovalError from_errno(int e) {
  // Vanished, a link (ELOOP) or a non-folder (ENOTDIR) where a folder was checked.
  if (e == ENOENT || e == ELOOP || e == ENOTDIR) return changed(os_error_text(e));
  return RemovalError{RemovalError::Kind::Failed, os_error_text(e)};
}

std::expected<std::vector<std::string>, RemovalError> split_checked(const std::string& path) {
  if (path.empty() || path[0] != '/' || path.find('\0') != std::string::npos)
    return std::unexpected(changed("not an absolute path"));
  std::vector<std::string> parts;
  std::size_t i = 0;
  // Repeated and trailing slashes vanish: "/a//b/" gives "a" and "b".
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t start = i;
    while (i < path.size() && path[i] != '/') ++i;
    if (i == start) continue;
    std::string part = path.substr(start, i - start);
    if (part == "." || part == "..") return std::unexpected(changed("not a canonical path"));
    parts.push_back(std::move(part));
  }
  // The walk ends with parts->back(), so at least one part must remain; "/" and "//" leave none.
  if (parts.empty()) return std::unexpected(changed("the root folder"));
  return parts;
}

}  // namespace

std::expected<ParentHandle, RemovalError> open_parent_nofollow(const std::string& path) {
  auto parts = split_checked(path);
  if (!parts) return std::unexpected(parts.error());
  UniqueFd dir(os_fs::open_search_dir(AT_FDCWD, "/"));
  if (!dir.valid()) return std::unexpected(from_errno(errno));
  // Stops before the last component, which is looked at but never opened: "/a/b/c" opens "a", then
  // "b". For "/a" the loop does not run and "/" is the parent.
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    UniqueFd next(os_fs::open_search_dir(dir.get(), (*parts)[i].c_str()));
    if (!next.valid()) return std::unexpected(from_errno(errno));
    dir = std::move(next);
  }
  auto dir_facts = fd_facts(dir.get());
  if (!dir_facts) return std::unexpected(from_errno(dir_facts.error()));
  // A search-only open with O_NOFOLLOW may open a link itself on some systems;
  // O_DIRECTORY refuses that, and this check keeps it so where flags combine otherwise.
  if (!dir_facts->is_dir()) return std::unexpected(changed("a folder on the way changed"));
  // Looked up through the open handle, so renaming a folder further up cannot lead this to another
  // place.
  auto entry = entry_facts_at(dir.get(), parts->back().c_str());
  if (!entry) return std::unexpected(from_errno(entry.error()));
  return ParentHandle{std::move(dir), parts->back(), *dir_facts, *entry};
}

std::expected<ParentHandle, RemovalError> open_checked_entry(const std::string& path,
                                                             const FileIdentity& expected) {
  auto handle = open_parent_nofollow(path);
  if (!handle) return handle;
  // Tested apart from the identity: a link is refused even when its own device and inode are the
  // expected ones.
  if (handle->entry.is_link()) return std::unexpected(changed("the path is now a link"));
  if (handle->entry.id != expected)
    return std::unexpected(changed("the path now names another object"));
  return handle;
}

}  // namespace pt
