/*
 * Reads a directory through one open descriptor and stats its entries relative to it, so renaming
 * the path midway cannot mix two directories. read_directory is the core and streams names to a
 * callback; list_directory uses it to collect entries that own their data. Failures come back as
 * errno values, with opening and reading kept apart.
 */
#include "util/dir_listing.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/fs/fs_calls.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {
namespace {

WalkFacts facts_at(int dirfd, const char* name, bool follow_link) {
  WalkFacts f;
  FsStat st;
  // On failure only `error` is set, which makes is_dir, is_file and is_symlink all answer false.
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

WalkFacts ListedName::facts() const {
  // Needs the directory descriptor still open and the name ended by a NUL, which is why a
  // ListedName must not be kept after the callback.
  return facts_at(dirfd_, name_.data(), false);
}

DirReadErrors read_directory(const std::string& path, bool follow_link, const WalkFacts* expected,
                             const std::function<void(const ListedName&)>& each) {
  DirReadErrors out;
  if (path.find('\0') != std::string::npos) {
    out.open_error = ENOENT;
    return out;
  }
  // O_NOFOLLOW refuses a link only in the last component; links earlier in the path are still
  // followed.
  int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (follow_link ? 0 : O_NOFOLLOW);
  UniqueFd fd(::open(path.c_str(), flags));
  if (!fd.valid()) {
    out.open_error = errno;
    return out;
  }
  // The check is made on the opened handle, so the directory compared is the one then read. Facts
  // that carry an error are ignored, and no comparison is made.
  if (expected && expected->ok()) {
    FsStat st;
    if (os_fs::stat_fd(fd.get(), 0, st) != 0 || st.dev != expected->dev ||
        st.ino != expected->ino) {
      out.open_error = ENOENT;
      return out;
    }
  }
  os_fs::DirReader reader(fd.get());
  FsDirEntry d;
  while (reader.next(d)) each(ListedName(fd.get(), d.name, d.type));
  // The loop ends both at the last name and on a failure; this value tells them apart.
  out.read_error = reader.error();
  return out;
}

DirListing list_directory(const std::string& path, bool follow_link, const WalkFacts* expected) {
  DirListing out;
  DirReadErrors errors = read_directory(path, follow_link, expected, [&](const ListedName& n) {
    ListedEntry e;
    // Copied, because the view is valid only during this call.
    e.name = n.name();
    e.d_type = n.d_type();
    // An entry whose stat fails is still listed, with the errno in its facts.
    e.facts = n.facts();
    out.entries.push_back(std::move(e));
  });
  out.open_error = errors.open_error;
  out.read_error = errors.read_error;
  return out;
}

bool listed_as_directory(const ListedEntry& entry) {
  // A link to a directory is listed as a link, so it does not count as a directory.
  if (entry.d_type != DT_UNKNOWN) return entry.d_type == DT_DIR;
  return entry.facts.is_dir();
}

bool is_permission_error(int error_number) {
  return error_number == EPERM || error_number == EACCES;
}

}  // namespace pt
