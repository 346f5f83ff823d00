// The Linux form of the file-system calls: statx, getdents64 and O_PATH.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

#include "util/fs/fs_calls.hpp"

namespace pt::linux_fs {
namespace {

constexpr unsigned kAlwaysAsked = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_INO | STATX_UID;

unsigned statx_mask(unsigned fields) {
  unsigned mask = kAlwaysAsked;
  if (fields & kFsModified) mask |= STATX_MTIME;
  if (fields & kFsAccessed) mask |= STATX_ATIME;
  if (fields & kFsChanged) mask |= STATX_CTIME;
  if (fields & kFsBorn) mask |= STATX_BTIME;
#ifdef STATX_MNT_ID
  if (fields & kFsMount) mask |= STATX_MNT_ID;
#endif
  return mask;
}

FsTime time_of(const struct statx_timestamp& ts) {
  return FsTime{ts.tv_sec, ts.tv_nsec};
}

int statx_into(int dirfd, const char* name, int flags, unsigned fields, FsStat& out) {
  struct statx sx {};
  if (::statx(dirfd, name, flags, statx_mask(fields), &sx) != 0) return errno != 0 ? errno : EIO;
  out = FsStat{};
  out.mode = sx.stx_mode;
  out.size = sx.stx_size;
  out.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  out.ino = sx.stx_ino;
  out.uid = sx.stx_uid;
  // Only what was asked for and what the file system gave.
  auto take = [&](FsField field, unsigned statx_bit, FsTime& slot, const statx_timestamp& ts) {
    if ((fields & field) && (sx.stx_mask & statx_bit)) {
      slot = time_of(ts);
      out.has |= field;
    }
  };
  take(kFsModified, STATX_MTIME, out.modified, sx.stx_mtime);
  take(kFsAccessed, STATX_ATIME, out.accessed, sx.stx_atime);
  take(kFsChanged, STATX_CTIME, out.changed, sx.stx_ctime);
  take(kFsBorn, STATX_BTIME, out.born, sx.stx_btime);
#ifdef STATX_MNT_ID
  if ((fields & kFsMount) && (sx.stx_mask & STATX_MNT_ID)) {
    out.mount_id = sx.stx_mnt_id;
    out.has |= kFsMount;
  }
#endif
  return 0;
}

// getdents64 wants a large buffer; one per thread keeps listing allocation-free. A
// reader opened while another one on the same thread still reads gets its own.
constexpr std::size_t kDentsBuffer = 128 * 1024;

struct ThreadBuffer {
  char* bytes = new char[kDentsBuffer];
  bool in_use = false;
  ~ThreadBuffer() { delete[] bytes; }
};

thread_local ThreadBuffer thread_buffer;

}  // namespace

int stat_at(int dirfd, const char* name, bool follow_link, unsigned fields, FsStat& out) {
  int flags = AT_NO_AUTOMOUNT | (follow_link ? 0 : AT_SYMLINK_NOFOLLOW);
  return statx_into(dirfd, name, flags, fields, out);
}

int stat_fd(int fd, unsigned fields, FsStat& out) {
  return statx_into(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, fields, out);
}

int open_search_dir(int dirfd, const char* name) {
  // O_PATH asks for no permission beyond searching; O_DIRECTORY refuses a link that
  // O_PATH | O_NOFOLLOW would otherwise open as itself.
  return ::openat(dirfd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

DirReader::DirReader(int dirfd) : fd_(dirfd) {
  if (!thread_buffer.in_use) {
    thread_buffer.in_use = true;
    buffer_ = thread_buffer.bytes;
  } else {
    buffer_ = new char[kDentsBuffer];
    own_buffer_ = true;
  }
}

DirReader::~DirReader() {
  if (own_buffer_) {
    delete[] buffer_;
  } else {
    thread_buffer.in_use = false;
  }
}

bool DirReader::next(FsDirEntry& entry) {
  for (;;) {
    while (pos_ < len_) {
      auto* d = reinterpret_cast<struct dirent64*>(buffer_ + pos_);
      pos_ += d->d_reclen;
      if (is_dot_or_dot_dot(d->d_name)) continue;
      entry.name = d->d_name;
      entry.type = d->d_type;
      return true;
    }
    if (error_ != 0 || fd_ < 0) return false;
    ssize_t n = ::getdents64(fd_, buffer_, kDentsBuffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n < 0) error_ = errno;
      fd_ = -1;  // at the end: no further reads
      return false;
    }
    pos_ = 0;
    len_ = n;
  }
}

}  // namespace pt::linux_fs
