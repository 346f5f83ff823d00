#include "util/fs/capped_read.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/fs/unique_fd.hpp"

namespace pt {

std::optional<CappedFile> read_capped_file_at(int dirfd, const std::string& name,
                                              std::uint64_t cap) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  FsStat seen;
  if (os_fs::stat_at(dirfd, name.c_str(), false, 0, seen) != 0 || (seen.mode & S_IFMT) != S_IFREG ||
      seen.size > cap)
    return std::nullopt;
  UniqueFd fd(
      ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  // Swapped since it was looked at: whatever is there now is not read.
  FsStat st;
  if (os_fs::stat_fd(fd.get(), kFsModified, st) != 0 || (st.mode & S_IFMT) != S_IFREG ||
      st.dev != seen.dev || st.ino != seen.ino || st.size > cap)
    return std::nullopt;
  CappedFile out;
  out.modified = st.modified;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    // A file that grows while it is read is cut off at the cap, never read on.
    if (out.bytes.size() + static_cast<std::size_t>(n) > cap) return std::nullopt;
    out.bytes.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

}  // namespace pt
