#include "apps/icon_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "util/byte_path.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {

std::optional<IconFile> read_capped_file_at(int dirfd, const std::string& name, std::uint64_t cap) {
  if (name.find('\0') != std::string::npos) return std::nullopt;
  UniqueFd fd(::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  FsStat st;
  if (os_fs::stat_fd(fd.get(), kFsModified, st) != 0 || (st.mode & S_IFMT) != S_IFREG ||
      st.size > cap)
    return std::nullopt;
  IconFile out;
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

std::optional<IconFile> read_bundle_icon(const std::string& bundle, const std::string& icon) {
  if (bundle.find('\0') != std::string::npos || !path_strictly_under(icon, bundle))
    return std::nullopt;
  auto parts = path_components(icon);
  auto base = path_components(bundle);
  // The bundle itself may be reached through a link, as the list found it.
  UniqueFd dir(::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return std::nullopt;
  for (std::size_t i = base.size(); i + 1 < parts.size(); ++i) {
    std::string name(parts[i]);
    UniqueFd next(os_fs::open_search_dir(dir.get(), name.c_str()));
    if (!next.valid()) return std::nullopt;
    dir = std::move(next);
  }
  return read_capped_file_at(dir.get(), std::string(parts.back()), kIconMaxBytes);
}

}  // namespace pt
