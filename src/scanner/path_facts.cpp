#include "scanner/path_facts.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "util/byte_path.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// Beyond roughly 285 years from 1970 the clock cannot hold the time: none.
std::optional<std::string> time_text(const struct statx_timestamp& ts) {
  constexpr std::int64_t kLimit = 9'000'000'000LL;
  if (ts.tv_sec > kLimit || ts.tv_sec < -kLimit) return std::nullopt;
  SystemTime t{std::chrono::duration_cast<SystemTime::duration>(
      std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec))};
  return rfc3339_utc(t);
}

bool last_component_hidden(const std::string& path) {
  auto parts = path_components(path);
  if (parts.empty()) return false;
  std::string_view name = parts.back();
  if (name == "/" || name == "." || name == ".." || !is_valid_utf8(name)) return false;
  return name[0] == '.';
}

// Entry names with valid UTF-8; none when the folder cannot be listed.
std::optional<std::vector<std::string>> child_names(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(fd), ::closedir);
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  std::vector<std::string> names;
  while (struct dirent* e = ::readdir(dir.get())) {
    std::string_view n = e->d_name;
    if (n == "." || n == ".." || !is_valid_utf8(n)) continue;
    names.emplace_back(n);
  }
  return names;
}

}  // namespace

CleanItemMeta collect_path_facts(const std::string& path) {
  CleanItemMeta m;
  m.is_hidden = last_component_hidden(path);
  struct statx sx {};
  if (path.find('\0') != std::string::npos ||
      ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
              STATX_TYPE | STATX_MODE | STATX_MTIME | STATX_ATIME | STATX_BTIME, &sx) != 0) {
    m.file_type = FileKind::other;
    return m;
  }
  if (S_ISDIR(sx.stx_mode)) {
    m.file_type = FileKind::directory;
  } else if (S_ISLNK(sx.stx_mode)) {
    m.file_type = FileKind::symlink;
  } else if (S_ISREG(sx.stx_mode)) {
    m.file_type = FileKind::file;
  } else {
    m.file_type = FileKind::other;
  }
  m.is_symlink = m.file_type == FileKind::symlink;
  if (sx.stx_mask & STATX_MTIME) m.modified_at = time_text(sx.stx_mtime);
  if (sx.stx_mask & STATX_ATIME) m.accessed_at = time_text(sx.stx_atime);
  if (sx.stx_mask & STATX_BTIME) m.created_at = time_text(sx.stx_btime);
  if (m.file_type == FileKind::directory) {
    if (auto names = child_names(path)) {
      m.child_count = names->size();
      std::size_t k = std::min<std::size_t>(5, names->size());
      std::partial_sort(names->begin(), names->begin() + static_cast<std::ptrdiff_t>(k),
                        names->end());
      m.sample_children.assign(names->begin(), names->begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  return m;
}

}  // namespace pt
