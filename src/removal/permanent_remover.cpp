#include "removal/permanent_remover.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "util/fs/parent_handle.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr int kOpenDir = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::unexpected<RemovalError> failed(int e) {
  return std::unexpected(RemovalError{RemovalError::Kind::Failed, os_error_text(e)});
}

std::expected<std::vector<std::string>, int> list_names(int dirfd) {
  int copy = ::dup(dirfd);
  if (copy < 0) return std::unexpected(errno);
  DIR* dir = ::fdopendir(copy);
  if (!dir) {
    int e = errno;
    ::close(copy);
    return std::unexpected(e);
  }
  ::rewinddir(dir);
  std::vector<std::string> names;
  errno = 0;
  while (struct dirent* e = ::readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'))) continue;
    names.emplace_back(n);
  }
  int e = errno;
  ::closedir(dir);
  if (e != 0) return std::unexpected(e);
  return names;
}

std::unexpected<RemovalError> changed(const char* why) {
  return std::unexpected(RemovalError{RemovalError::Kind::TargetChanged, why});
}

struct Level {
  FileIdentity id;
  std::string name;  // in the folder above
  std::vector<std::string> names;
  std::size_t next = 0;
};

// Removes everything inside the folder `top_fd` (whose facts are `top`), depth first,
// holding one folder open at a time so that no depth runs out of descriptors. Going
// back up opens ".." and requires the folder recorded on the way down, so a subtree
// moved elsewhere during the removal stops it. Folders on another device or mount are
// left alone; the final removal of their parent then fails with "Directory not empty".
std::expected<void, RemovalError> empty_folder(UniqueFd top_fd, const EntryFacts& top) {
  UniqueFd current = std::move(top_fd);
  auto first = list_names(current.get());
  if (!first) return failed(first.error());
  std::vector<Level> levels;
  levels.push_back(Level{top.id, "", std::move(*first), 0});
  for (;;) {
    Level& level = levels.back();
    if (level.next == level.names.size()) {
      if (levels.size() == 1) return {};
      std::string emptied = std::move(level.name);
      levels.pop_back();
      UniqueFd parent(::openat(current.get(), "..", kOpenDir));
      if (!parent.valid()) return failed(errno);
      auto facts = fd_facts(parent.get());
      if (!facts) return failed(facts.error());
      if (facts->id != levels.back().id) return changed("a folder inside was moved");
      current = std::move(parent);
      if (::unlinkat(current.get(), emptied.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        return failed(errno);
      continue;
    }
    const std::string& name = level.names[level.next++];
    auto facts = entry_facts_at(current.get(), name.c_str());
    if (!facts) {
      if (facts.error() == ENOENT) continue;
      return failed(facts.error());
    }
    if (!facts->is_dir()) {
      if (::unlinkat(current.get(), name.c_str(), 0) != 0 && errno != ENOENT) return failed(errno);
      continue;
    }
    if (crosses_mount(top, *facts)) continue;
    UniqueFd child(::openat(current.get(), name.c_str(), kOpenDir));
    if (!child.valid()) {
      if (errno == ENOENT) continue;
      return failed(errno);
    }
    // The entry may have been swapped between the look and the open.
    auto opened = fd_facts(child.get());
    if (!opened) return failed(opened.error());
    if (opened->id != facts->id) return changed("a folder inside changed");
    auto names = list_names(child.get());
    if (!names) return failed(names.error());
    std::string child_name = name;  // `level` may move when `levels` grows
    levels.push_back(Level{facts->id, std::move(child_name), std::move(*names), 0});
    current = std::move(child);
  }
}

}  // namespace

std::expected<void, RemovalError> remove_entry_at(int dirfd, const EntryFacts& dir,
                                                  const std::string& name,
                                                  const FileIdentity& expected) {
  auto entry = entry_facts_at(dirfd, name.c_str());
  if (!entry) {
    int e = entry.error();
    if (e == ENOENT) return changed("the entry vanished");
    return failed(e);
  }
  if (entry->id != expected) return changed("the path now names another object");
  // A mount point is another file system's root, not part of the folder it sits in.
  if (crosses_mount(dir, *entry)) return failed(EXDEV);
  const char* n = name.c_str();
  if (!entry->is_dir()) {
    if (::unlinkat(dirfd, n, 0) != 0) return failed(errno);
    return {};
  }
  UniqueFd opened_dir(::openat(dirfd, n, kOpenDir));
  if (!opened_dir.valid()) {
    int e = errno;
    if (e == ENOENT || e == ELOOP || e == ENOTDIR)
      return std::unexpected(RemovalError{RemovalError::Kind::TargetChanged, os_error_text(e)});
    return failed(e);
  }
  auto opened = fd_facts(opened_dir.get());
  if (!opened) return failed(opened.error());
  if (opened->id != expected) return changed("the path now names another object");
  if (auto r = empty_folder(std::move(opened_dir), *opened); !r) return r;
  if (::unlinkat(dirfd, n, AT_REMOVEDIR) != 0) return failed(errno);
  return {};
}

std::expected<void, RemovalError> remove_permanently(const CheckedTarget& target,
                                                     const RemovalHooks& hooks) {
  if (hooks.between_check_and_act) hooks.between_check_and_act(target);
  auto handle = open_checked_entry(target.path, target.identity);
  if (!handle) return std::unexpected(handle.error());
  return remove_entry_at(handle->dir.get(), handle->dir_facts, handle->name, target.identity);
}

}  // namespace pt
