// The portable form of the file-system calls: fstatat, fstat, readdir and
// O_RDONLY | O_DIRECTORY. The macOS build uses it; on Linux it is compiled for the
// tests, which hold it to the Linux form.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/fs/fs_calls.hpp"

namespace pt::posix_fs {
namespace {

// The times of a stat record: st_mtim and its kin on Linux, st_mtimespec on macOS.
#ifdef __APPLE__
#define PT_STAT_TIME(st, kind) (st).st_##kind##timespec
#else
#define PT_STAT_TIME(st, kind) (st).st_##kind##tim
#endif

FsTime time_of(const struct timespec& ts) {
  return {ts.tv_sec, static_cast<std::uint32_t>(ts.tv_nsec)};
}

void fill(const struct stat& st, unsigned fields, FsStat& out) {
  out = FsStat{};
  out.mode = st.st_mode;
  out.size = static_cast<std::uint64_t>(st.st_size);
  out.dev = static_cast<std::uint64_t>(st.st_dev);
  out.ino = static_cast<std::uint64_t>(st.st_ino);
  out.uid = st.st_uid;
  if (fields & kFsModified) out.modified = time_of(PT_STAT_TIME(st, m));
  if (fields & kFsAccessed) out.accessed = time_of(PT_STAT_TIME(st, a));
  if (fields & kFsChanged) out.changed = time_of(PT_STAT_TIME(st, c));
  out.has = fields & (kFsModified | kFsAccessed | kFsChanged);
#ifdef __APPLE__
  if (fields & kFsBorn) {
    out.born = time_of(st.st_birthtimespec);
    out.has |= kFsBorn;
  }
#endif
}

#ifdef AT_NO_AUTOMOUNT
constexpr int kNoAutomount = AT_NO_AUTOMOUNT;
#else
constexpr int kNoAutomount = 0;
#endif

#if defined(O_SEARCH) && !defined(__linux__)
// Searching a folder needs no read permission where the system can open it so.
constexpr int kSearchMode = O_SEARCH;
#else
constexpr int kSearchMode = O_RDONLY;
#endif

}  // namespace

int stat_at(int dirfd, const char* name, bool follow_link, unsigned fields, FsStat& out) {
  struct stat st {};
  int flags = kNoAutomount | (follow_link ? 0 : AT_SYMLINK_NOFOLLOW);
  if (::fstatat(dirfd, name, &st, flags) != 0) return errno != 0 ? errno : EIO;
  fill(st, fields, out);
  return 0;
}

int stat_fd(int fd, unsigned fields, FsStat& out) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return errno != 0 ? errno : EIO;
  fill(st, fields, out);
  return 0;
}

int open_search_dir(int dirfd, const char* name) {
  return ::openat(dirfd, name, kSearchMode | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

DirReader::DirReader(int dirfd) : fd_(dirfd) {
  // The stream takes its own descriptor, so the caller's stays open and unmoved.
  int own = ::fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    error_ = errno;
    return;
  }
  DIR* dir = ::fdopendir(own);
  if (dir == nullptr) {
    error_ = errno;
    ::close(own);
    return;
  }
  ::rewinddir(dir);
  stream_ = dir;
}

DirReader::~DirReader() {
  if (stream_ != nullptr) ::closedir(static_cast<DIR*>(stream_));
}

bool DirReader::next(FsDirEntry& entry) {
  if (stream_ == nullptr) return false;
  for (;;) {
    errno = 0;
    struct dirent* d = ::readdir(static_cast<DIR*>(stream_));
    if (d == nullptr) {
      error_ = errno;
      ::closedir(static_cast<DIR*>(stream_));
      stream_ = nullptr;
      return false;
    }
    if (is_dot_or_dot_dot(d->d_name)) continue;
    entry.name = d->d_name;
#if defined(_DIRENT_HAVE_D_TYPE) || defined(__APPLE__)
    entry.type = d->d_type;
#else
    entry.type = DT_UNKNOWN;
#endif
    return true;
  }
}

}  // namespace pt::posix_fs
