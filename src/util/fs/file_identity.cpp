/*
 * Turns one stat result into the facts by which two sightings of an object are compared. The
 * public lookups differ in how they name the object and in whether a link is followed, and they
 * all end in facts_of, which passes an errno on as the error or copies the fields.
 */
#include "util/fs/file_identity.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "util/fs/fs_calls.hpp"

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
  // Mount ids decide only when both sides have one; otherwise equal device numbers count as the
  // same mount.
  return a.has_mount_id && b.has_mount_id && a.mount_id != b.mount_id;
}

namespace {

constexpr unsigned kIdentityFields = kFsBorn | kFsChanged | kFsMount;

std::expected<EntryFacts, int> facts_of(int error, const FsStat& st) {
  if (error != 0) return std::unexpected(error);
  EntryFacts f;
  f.id.dev = static_cast<dev_t>(st.dev);
  f.id.ino = static_cast<ino_t>(st.ino);
  f.mode = st.mode;
  f.owner = st.uid;
  // Without the kFsBorn bit, born is just zero, which would be equal for different objects.
  const FsTime& since = (st.has & kFsBorn) ? st.born : st.changed;
  f.since = FileTime{since.sec, since.nsec};
  if (st.has & kFsMount) {
    f.mount_id = st.mount_id;
    f.has_mount_id = true;
  }
  return f;
}

std::expected<EntryFacts, int> facts_at(int dirfd, const char* name, bool follow_link) {
  FsStat st;
  int error = os_fs::stat_at(dirfd, name, follow_link, kIdentityFields, st);
  return facts_of(error, st);
}

}  // namespace

std::expected<EntryFacts, int> entry_facts_at(int dirfd, const char* name) {
  return facts_at(dirfd, name, false);
}

std::expected<EntryFacts, int> fd_facts(int fd) {
  FsStat st;
  int error = os_fs::stat_fd(fd, kIdentityFields, st);
  return facts_of(error, st);
}

std::expected<EntryFacts, int> lstat_facts(const std::string& path) {
  // c_str() ends at the first NUL, so "/a\0b" would be looked up as "/a".
  if (path.find('\0') != std::string::npos) return std::unexpected(ENOENT);
  return facts_at(AT_FDCWD, path.c_str(), false);
}

std::expected<EntryFacts, int> stat_facts(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::unexpected(ENOENT);
  return facts_at(AT_FDCWD, path.c_str(), true);
}

}  // namespace pt
