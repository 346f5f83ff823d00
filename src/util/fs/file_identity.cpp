#include "util/fs/file_identity.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>

namespace pt {

bool EntryFacts::is_dir() const {
  return S_ISDIR(mode);
}
bool EntryFacts::is_link() const {
  return S_ISLNK(mode);
}
bool EntryFacts::is_regular() const {
  return S_ISREG(mode);
}

bool crosses_mount(const EntryFacts& a, const EntryFacts& b) {
  if (a.id.dev != b.id.dev) return true;
  return a.has_mount_id && b.has_mount_id && a.mount_id != b.mount_id;
}

namespace {

std::expected<EntryFacts, int> facts_via_statx(int dirfd, const char* name, int flags) {
#ifdef STATX_MNT_ID
  struct statx sx {};
  if (::statx(dirfd, name, flags,
              STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_MNT_ID | STATX_BTIME |
                  STATX_CTIME,
              &sx) != 0)
    return std::unexpected(errno);
  EntryFacts f;
  f.id.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
  f.id.ino = static_cast<ino_t>(sx.stx_ino);
  f.mode = sx.stx_mode;
  f.owner = sx.stx_uid;
  const auto& since = (sx.stx_mask & STATX_BTIME) ? sx.stx_btime : sx.stx_ctime;
  f.since = FileTime{since.tv_sec, since.tv_nsec};
  if (sx.stx_mask & STATX_MNT_ID) {
    f.mount_id = sx.stx_mnt_id;
    f.has_mount_id = true;
  }
  return f;
#else
  struct stat st {};
  int r = (flags & AT_EMPTY_PATH) ? ::fstat(dirfd, &st)
                                  : ::fstatat(dirfd, name, &st, flags & AT_SYMLINK_NOFOLLOW);
  if (r != 0) return std::unexpected(errno);
  EntryFacts f;
  f.id.dev = st.st_dev;
  f.id.ino = st.st_ino;
  f.mode = st.st_mode;
  f.owner = st.st_uid;
  f.since = FileTime{st.st_ctim.tv_sec, static_cast<std::uint32_t>(st.st_ctim.tv_nsec)};
  return f;
#endif
}

}  // namespace

std::expected<EntryFacts, int> entry_facts_at(int dirfd, const char* name) {
  return facts_via_statx(dirfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

std::expected<EntryFacts, int> fd_facts(int fd) {
  return facts_via_statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW);
}

std::expected<EntryFacts, int> lstat_facts(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::unexpected(ENOENT);
  return facts_via_statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

std::expected<EntryFacts, int> stat_facts(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::unexpected(ENOENT);
  return facts_via_statx(AT_FDCWD, path.c_str(), AT_NO_AUTOMOUNT);
}

}  // namespace pt
