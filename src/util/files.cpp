#include "util/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "util/byte_path.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/ids.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {

Status create_dirs(const std::string& path) {
  if (path.empty()) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return fail(os_error_text(EEXIST));
  }
  std::string parent = path_parent(path);
  if (!parent.empty() && parent != path) {
    if (auto s = create_dirs(parent); !s) return s;
  }
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return fail(os_error_text(errno));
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
    off += static_cast<std::size_t>(n);
  }
  return {};
}

Status write_beside_and_rename(const std::string& path, mode_t mode, bool exact_mode,
                               const std::function<Status(int)>& fill,
                               const std::function<Status()>& before_rename) {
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
  if (before_rename) {
    if (auto ok = before_rename(); !ok) return abandon(ok);
  }
  if (::rename(tmp.c_str(), path.c_str()) != 0) return abandon(fail(os_error_text(errno)));
  return {};
}

Status write_file_atomic(const std::string& path, const std::string& bytes) {
  return write_file_atomic(path, bytes, {});
}

Status write_file_atomic(const std::string& path, const std::string& bytes,
                         const std::function<Status()>& before_rename) {
  std::string parent = path_parent(path);
  if (!parent.empty()) {
    if (auto s = create_dirs(parent); !s) return s;
  }
  return write_beside_and_rename(
      path, 0666, false, [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); },
      before_rename);
}

Result<int> open_regular_for_reading(const std::string& path) {
  // O_NONBLOCK: opening a FIFO waits for a writer otherwise, and would hold the thread.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return fail(os_error_text(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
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

Result<std::string> read_file(const std::string& path) {
  auto opened = open_regular_for_reading(path);
  if (!opened) return fail(opened.error());
  int fd = *opened;
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return fail(os_error_text(e));
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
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
  for (int n = 2; ::lstat(target.c_str(), &st) == 0; ++n) {
    if (n > 1000) return fail(os_error_text(EEXIST));
    target = base + "." + std::to_string(n);
  }
  if (::rename(path.c_str(), target.c_str()) != 0) return fail(os_error_text(errno));
  return target;
}

}  // namespace pt
