#include "util/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "util/files.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

Status check_kind(mode_t mode) {
  if (S_ISREG(mode) || S_ISLNK(mode)) return {};
  if (S_ISDIR(mode)) return fail(os_error_text(EISDIR));
  if (S_ISFIFO(mode)) return fail(kTargetIsFifo);
  if (S_ISSOCK(mode)) return fail(kTargetIsSocket);
  return fail(kTargetIsDevice);
}

Status write_all(int fd, const char* data, std::size_t size) {
  std::size_t off = 0;
  while (off < size) {
    ssize_t n = ::write(fd, data + off, size - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(os_error_text(errno));
    }
    off += static_cast<std::size_t>(n);
  }
  return {};
}

// The temporary file is created beside the target (O_EXCL: never an existing entry),
// filled by `fill`, flushed, and renamed over the target once the target is checked
// again; on any failure it is removed and the target left as it was.
// `exact_mode` sets the permission bits past the umask (a copy keeps its source's).
Status write_beside_and_rename(const std::string& path, mode_t mode, bool exact_mode,
                               const std::function<Status(int)>& fill) {
  if (auto ok = check_replaceable(path); !ok) return ok;
  std::string tmp = path + ".tmp-" + uuid_v4().substr(0, 8);
  UniqueFd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
  if (!fd.valid()) return fail(os_error_text(errno));
  auto abandon = [&](Status error) {
    ::unlink(tmp.c_str());
    return error;
  };
  if (exact_mode && ::fchmod(fd.get(), mode) != 0) return abandon(fail(os_error_text(errno)));
  if (auto filled = fill(fd.get()); !filled) return abandon(filled);
  if (::fsync(fd.get()) != 0 || ::close(fd.release()) != 0)
    return abandon(fail(os_error_text(errno)));
  // Checked once more right before the rename: what took the name meanwhile is not
  // replaced when it is a special file.
  if (auto ok = check_replaceable(path); !ok) return abandon(ok);
  if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon(fail(os_error_text(errno)));
  return {};
}

}  // namespace

Status check_replaceable(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    return fail(os_error_text(errno));
  }
  return check_kind(st.st_mode);
}

Status replace_file(const std::string& path, const std::string& bytes) {
  return write_beside_and_rename(path, 0666, false,
                                 [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); });
}

Status copy_file_replacing(const std::string& from, const std::string& to) {
  auto opened = open_regular_for_reading(from);
  if (!opened) return fail(opened.error());
  UniqueFd in(*opened);
  struct stat src {};
  if (::fstat(in.get(), &src) != 0) return fail(os_error_text(errno));
  struct stat dst {};
  if (::lstat(to.c_str(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
    return {};
  return write_beside_and_rename(to, src.st_mode & 07777, true, [&](int out) -> Status {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(in.get(), buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(os_error_text(errno));
      }
      if (n == 0) return {};
      if (auto w = write_all(out, buf, static_cast<std::size_t>(n)); !w) return w;
    }
  });
}

}  // namespace pt
