#include "util/dir_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/fs/fs_calls.hpp"

namespace pt {
namespace {

WalkFacts facts_at(int dirfd, const char* name, bool follow_link) {
  WalkFacts f;
  FsStat st;
  if (int e = os_fs::stat_at(dirfd, name, follow_link, kFsModified, st); e != 0) {
    f.error = e;
    return f;
  }
  f.mode = st.mode;
  f.size = st.size;
  if (st.has & kFsModified) {
    f.has_mtime = true;
    f.mtime_sec = st.modified.sec;
    f.mtime_nsec = st.modified.nsec;
  }
  f.dev = st.dev;
  f.ino = st.ino;
  return f;
}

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
  return facts_at(AT_FDCWD, path.c_str(), false);
}

WalkFacts walk_stat(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) return WalkFacts{.error = ENOENT};
  return facts_at(AT_FDCWD, path.c_str(), true);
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
    FsStat st;
    if (os_fs::stat_fd(fd, 0, st) != 0 || st.dev != expected->dev || st.ino != expected->ino) {
      ::close(fd);
      out.open_error = ENOENT;
      return out;
    }
  }
  os_fs::DirReader reader(fd);
  FsDirEntry d;
  while (reader.next(d)) {
    ListedEntry e;
    e.name = d.name;
    e.d_type = d.type;
    e.facts = facts_at(fd, e.name.c_str(), false);
    out.entries.push_back(std::move(e));
  }
  out.read_error = reader.error();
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
