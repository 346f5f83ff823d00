/*
 * Reads whole files and replaces them through a temporary file and a rename, so a reader opening
 * the name gets the old content or the new, not a half-written mix. The path forms of
 * write_file_atomic create and open the parent folder, then pass its handle down to
 * write_beside_and_rename_at. Both read functions open through open_regular_for_reading and take
 * ownership of the descriptor it returns. Failures travel as texts in Status or Result.
 */
#include "util/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {

namespace {

mode_t new_folder_mode(const std::string& path) {
  // Without a home folder neither location can be formed, and the ordinary mode applies.
  for (const auto& own : {app_data_dir(), app_cache_dir()})
    if (own && path_equal_or_under(path, *own)) return 0700;
  return 0777;
}

}  // namespace

Status create_dirs(const std::string& path) {
  if (path.empty()) return {};
  struct stat st {};
  // stat follows links, so a link to a folder counts as an existing folder.
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return fail(os_error_text(EEXIST));
  }
  std::string parent = path_parent(path);
  // Parents are made first: "a/b/c" creates "a", then "a/b", then itself. The recursion ends at an
  // existing folder, at an empty parent, or at "/", which is its own parent.
  if (!parent.empty() && parent != path) {
    if (auto s = create_dirs(parent); !s) return s;
  }
  // EEXIST is accepted because another process may create the folder after the stat above.
  if (::mkdir(path.c_str(), new_folder_mode(path)) != 0 && errno != EEXIST)
    return fail(os_error_text(errno));
  return {};
}

Status write_all(int fd, const char* data, std::size_t size) {
  std::size_t off = 0;
  while (off < size) {
    ssize_t n = ::write(fd, data + off, size - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    // write may take fewer bytes than asked: if 4 of 10 are written, the next round sends the 6
    // from offset 4.
    off += static_cast<std::size_t>(n);
  }
  return {};
}

Result<UniqueFd> open_folder(const std::string& path) {
  UniqueFd dir(::open(path.empty() ? "." : path.c_str(), kFolderHandleFlags));
  if (!dir.valid()) return fail(os_error_text(errno));
  return dir;
}

Status write_beside_and_rename_at(int dir, const std::string& name, mode_t mode, bool exact_mode,
                                  const std::function<Status(int)>& fill,
                                  const std::function<Status()>& before_rename) {
  // The random part keeps concurrent writers apart, and O_EXCL makes a name clash fail instead of
  // overwriting another writer's file.
  std::string tmp = name + ".tmp-" + uuid_v4().substr(0, 8);
  UniqueFd fd(
      ::openat(dir, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.valid()) return fail(os_error_text(errno));
  // The error text is already built when this runs, so unlinkat changing errno cannot alter the
  // message.
  auto abandon = [&](Status error) {
    ::unlinkat(dir, tmp.c_str(), 0);
    return error;
  };
  // The umask may have removed bits from `mode` at creation; fchmod is not subject to it.
  if (exact_mode && ::fchmod(fd.get(), mode) != 0) return abandon(fail(os_error_text(errno)));
  if (auto filled = fill(fd.get()); !filled) return abandon(filled);
  // Synced before the rename, so the final name is not given to data that has yet to be flushed.
  // close is checked because some file systems report write errors only then; release gives up
  // ownership first, so the descriptor is not closed twice.
  if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)
    return abandon(fail(os_error_text(errno)));
  if (before_rename) {
    if (auto ok = before_rename(); !ok) return abandon(ok);
  }
  // Both names are in one folder, so the rename replaces `name` in a single step.
  if (::renameat(dir, tmp.c_str(), dir, name.c_str()) != 0)
    return abandon(fail(os_error_text(errno)));
  return {};
}

Status write_file_atomic(const std::string& path, const std::string& bytes) {
  return write_file_atomic(path, bytes, {});
}

Status write_file_atomic(const std::string& path, const std::string& bytes,
                         const std::function<Status()>& before_rename) {
  // A bare file name has an empty parent: nothing is created, and open_folder opens the working
  // folder.
  std::string parent = path_parent(path);
  if (!parent.empty()) {
    if (auto s = create_dirs(parent); !s) return s;
  }
  auto dir = open_folder(parent);
  if (!dir) return fail(dir.error());
  return write_file_atomic_at(dir->get(), path_file_name(path), bytes, before_rename);
}

Status write_file_atomic_at(int dir, const std::string& name, const std::string& bytes,
                            const std::function<Status()>& before_rename) {
  return write_beside_and_rename_at(
      dir, name, 0666, false, [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); },
      before_rename);
}

Result<int> open_regular_for_reading(const std::string& path) {
  // O_NONBLOCK: opening a FIFO waits for a writer otherwise, and would hold the thread.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  // Checked on the descriptor, so the file tested is the one that will be read. On success the
  // caller owns the descriptor and must close it.
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    // Saved first, because close may overwrite errno.
    int e = errno;
    ::close(fd);
    return fail(os_error_text(e));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(S_ISDIR(st.st_mode) ? os_error_text(EISDIR) : std::string("not a regular file"));
  }
  return fd;
}

namespace {

// Reads `fd` to its end, or until it holds more than `max_bytes` (then nullopt).
Result<std::optional<std::string>> read_open_file(const UniqueFd& fd, std::uint64_t max_bytes) {
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
    // Tested after the append, so a file of exactly `max_bytes` is accepted, and `out` may pass
    // the cap by at most one buffer before it is dropped.
    if (out.size() > max_bytes) return std::optional<std::string>{};
  }
  return std::optional<std::string>(std::move(out));
}

}  // namespace

Result<std::string> read_file(const std::string& path) {
  auto opened = open_regular_for_reading(path);
  if (!opened) return fail(opened.error());
  UniqueFd fd(*opened);
  auto bytes = read_open_file(fd, UINT64_MAX);
  if (!bytes) return fail(bytes.error());
  // No size exceeds UINT64_MAX, so the inner optional is always filled and can be dereferenced.
  return std::move(**bytes);
}

Result<std::optional<std::string>> read_file_up_to(const std::string& path,
                                                   std::uint64_t max_bytes) {
  auto opened = open_regular_for_reading(path);
  if (!opened) return fail(opened.error());
  UniqueFd fd(*opened);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return fail(os_error_text(errno));
  // Avoids reading a file already known to be too large; one that grows later is caught by the cap
  // in read_open_file.
  if (static_cast<std::uint64_t>(st.st_size) > max_bytes) return std::optional<std::string>{};
  return read_open_file(fd, max_bytes);
}

std::string file_name_stamp() {
  std::string stamp = rfc3339_utc(std::chrono::system_clock::now());
  for (char& c : stamp)
    if (c == ':') c = '-';
  return stamp;
}

Result<std::string> move_aside(const std::string& path) {
  const std::string base = path + ".unreadable-" + file_name_stamp();
  // A file already set aside in the same second keeps its name: the next one gets a
  // number ("….2", "….3" …), since a rename would replace it.
  std::string target = base;
  struct stat st {};
  // lstat also sees a dangling link as a taken name. The names tried are the base, then ".2" up to
  // ".1000", after which the move fails with EEXIST's text and the file stays where it was.
  for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n) {
    if (n > 1000) return fail(os_error_text(EEXIST));
    target = base + "." + std::to_string(n);
  }
  if (::rename(path.c_str(), target.c_str()) != 0) return fail(os_error_text(errno));
  return target;
}

}  // namespace pt
