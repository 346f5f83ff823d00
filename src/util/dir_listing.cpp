#include "util/dir_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace pt {
namespace {

constexpr unsigned kFactsMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO;

WalkFacts facts_at(int dirfd, const char* name, int flags) {
  WalkFacts f;
  struct statx sx {};
  if (::statx(dirfd, name, flags | AT_NO_AUTOMOUNT, kFactsMask, &sx) != 0) {
    f.error = errno != 0 ? errno : EIO;
    return f;
  }
  f.mode = sx.stx_mode;
  f.size = sx.stx_size;
  if (sx.stx_mask & STATX_MTIME) {
    f.has_mtime = true;
    f.mtime_sec = sx.stx_mtime.tv_sec;
    f.mtime_nsec = sx.stx_mtime.tv_nsec;
  }
  f.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  f.ino = sx.stx_ino;
  return f;
}

bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// getdents64 wants a large buffer; one per thread keeps listing allocation-free.
constexpr std::size_t kDentsBuffer = 128 * 1024;

}  // namespace

bool WalkFacts::is_dir() const {
  return ok() && S_ISDIR(mode);
}
bool WalkFacts::is_file() const {
  return ok() && S_ISREG(mode);
}
bool WalkFacts::is_symlink() const {
  return ok() && S_ISLNK(mode);
}

WalkFacts walk_lstat(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return WalkFacts{.error = ENOENT};
  return facts_at(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW);
}

WalkFacts walk_stat(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return WalkFacts{.error = ENOENT};
  return facts_at(AT_FDCWD, path.c_str(), 0);
}

DirListing list_directory(const std::string& path, bool follow_link, const WalkFacts* expected) {
  DirListing out;
  if (path.find('\0') != std::string::npos) {
    out.open_error = ENOENT;
    return out;
  }
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    out.open_error = errno;
    return out;
  }
  if (expected && expected->ok()) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || static_cast<std::uint64_t>(st.st_dev) != expected->dev ||
        static_cast<std::uint64_t>(st.st_ino) != expected->ino) {
      ::close(fd);
      out.open_error = ENOENT;
      return out;
    }
  }
  thread_local std::unique_ptr<char[]> buffer(new char[kDentsBuffer]);
  for (;;) {
    ssize_t n = ::getdents64(fd, buffer.get(), kDentsBuffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      out.read_error = errno;
      break;
    }
    for (ssize_t pos = 0; pos < n;) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer.get() + pos);
      pos += d->d_reclen;
      if (is_dot_or_dot_dot(d->d_name)) continue;
      ListedEntry e;
      e.name = d->d_name;
      e.d_type = d->d_type;
      e.facts = facts_at(fd, d->d_name, AT_SYMLINK_NOFOLLOW);
      out.entries.push_back(std::move(e));
    }
  }
  ::close(fd);
  return out;
}

bool listed_as_directory(const ListedEntry& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  return entry.facts.is_dir();
}

bool is_permission_error(int error_number) {
  return error_number == EPERM || error_number == EACCES;
}

}  // namespace pt
