#include "platform/linux/freedesktop_trash.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/trash_info.hpp"
#include "platform/linux/trash_location.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Each try of a name costs one failed exclusive create; far more than any Trash needs.
constexpr int kMaxNameTries = 10000;

std::unexpected<RemovalError> failed(std::string text) {
  return std::unexpected(RemovalError{RemovalError::Kind::Failed, std::move(text)});
}

std::unexpected<RemovalError> changed(std::string text) {
  return std::unexpected(RemovalError{RemovalError::Kind::TargetChanged, std::move(text)});
}

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// renameat that never replaces an existing name. File systems without
// RENAME_NOREPLACE get a look first: the name is ours by its exclusive record.
int rename_noreplace(int from_dir, const std::string& from, int to_dir, const std::string& to) {
  if (::renameat2(from_dir, from.c_str(), to_dir, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (auto there = entry_facts_at(to_dir, to.c_str()); there || there.error() != ENOENT) {
    errno = there ? EEXIST : there.error();
    return -1;
  }
  return ::renameat(from_dir, from.c_str(), to_dir, to.c_str());
}

// The record origin for a $topdir Trash: the entry's path relative to $topdir (the
// last depth + 1 components), or the absolute path when those do not fit.
std::string topdir_origin(const TrashSource& item, std::size_t depth) {
  auto parts = path_components(item.path);
  if (parts.empty() || parts.back() != item.name || parts.size() < depth + 2) return item.path;
  std::string out;
  for (std::size_t i = parts.size() - depth - 1; i < parts.size(); ++i)
    out += (out.empty() ? "" : "/") + std::string(parts[i]);
  return out;
}

// After the rename: `name` in files/ must be the approved object. Between the last
// check and the rename another object may have taken the entry's name in its folder
// and been moved in its place; it goes back where it came from, without a record.
// When it cannot (the name is taken there again), it stays with its record, so
// nothing is left in the Trash that cannot be restored.
std::expected<void, RemovalError> confirm_moved(const TrashDirs& trash, const TrashSource& item,
                                                const std::string& name,
                                                const std::string& record) {
  auto arrived = entry_facts_at(trash.files.get(), name.c_str());
  if (arrived && arrived->id == item.identity) return {};
  bool gone = !arrived && arrived.error() == ENOENT;
  if (gone || rename_noreplace(trash.files.get(), name, item.parent_fd, item.name) == 0)
    ::unlinkat(trash.info.get(), record.c_str(), 0);
  return changed("the path now names another object");
}

std::expected<void, RemovalError> move_into(const TrashDirs& trash, const TrashSource& item,
                                            const std::string& origin,
                                            const std::function<void()>& last_window) {
  const std::string record_text = trash_info_text(origin, std::chrono::system_clock::now());
  for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
    const std::string name = trash_entry_name(item.name, attempt);
    const std::string record = name + kTrashInfoSuffix;
    UniqueFd fd(::openat(trash.info.get(), record.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      return failed(os_error_text(errno));
    }
    auto drop_record = [&] { ::unlinkat(trash.info.get(), record.c_str(), 0); };
    bool written = write_all(fd.get(), record_text);
    int write_error = errno;
    if (::close(fd.release()) != 0 && written) written = false, write_error = errno;
    if (!written) {
      drop_record();
      return failed(os_error_text(write_error));
    }
    // The last check, in the pinned folder: still the approved object.
    auto now = entry_facts_at(item.parent_fd, item.name.c_str());
    if (!now || now->id != item.identity) {
      drop_record();
      return changed("the path now names another object");
    }
    if (last_window) last_window();
    if (rename_noreplace(item.parent_fd, item.name, trash.files.get(), name) == 0)
      return confirm_moved(trash, item, name, record);
    int e = errno;
    drop_record();
    if (e == EEXIST) continue;                          // an entry without a record holds the name
    if (e == ENOENT) return changed(os_error_text(e));  // gone since the last check
    return failed(os_error_text(e));
  }
  return failed("no free name in the Trash");
}

}  // namespace

std::expected<void, RemovalError> FreedesktopTrash::move_to_trash(const TrashSource& item) {
  if (item.name.empty() || item.name.find('/') != std::string::npos ||
      item.name.find('\0') != std::string::npos || item.name == "." || item.name == "..")
    return failed(os_error_text(EINVAL));
  auto parent = fd_facts(item.parent_fd);
  if (!parent) return failed(os_error_text(parent.error()));
  auto entry = entry_facts_at(item.parent_fd, item.name.c_str());
  if (!entry) {
    if (entry.error() == ENOENT) return changed(os_error_text(ENOENT));
    return failed(os_error_text(entry.error()));
  }
  if (entry->id != item.identity) return changed("the path now names another object");
  // A mount point belongs to no folder it could be renamed out of.
  if (crosses_mount(*parent, *entry)) return failed(os_error_text(EXDEV));
  auto home = open_home_trash(true);
  if (!home) return failed(home.error());
  if (!crosses_mount(home->files_facts, *entry))
    return move_into(*home, item, item.path, last_window_);
  auto topdir = open_topdir_trash(item.parent_fd, *entry);
  if (!topdir) return failed(topdir.error());
  return move_into(topdir->dirs, item, topdir_origin(item, topdir->depth), last_window_);
}

std::string FreedesktopTrash::trash_folder() const {
  std::string trash = home_trash_path();
  return trash.empty() ? std::string() : path_join(trash, "files");
}

Result<TrashFolders> FreedesktopTrash::open_trash_folders() const {
  auto home = open_home_trash(false);
  if (!home) return fail(home.error());
  return TrashFolders{std::move(home->files), home->files_facts, std::move(home->info)};
}

std::string FreedesktopTrash::record_name_of(const std::string& entry_name) const {
  return entry_name + kTrashInfoSuffix;
}

}  // namespace pt
