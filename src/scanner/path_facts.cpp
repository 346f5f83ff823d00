/*
 * Gathers what is shown about one path: hidden or not, its kind, its times and, for a folder, a
 * count and a few names of its entries. The hidden flag comes from the path text alone, so it is
 * set even when the stat fails. The stat then decides the kind, and only a real folder is opened
 * and listed. Facts that cannot be had stay unset, and no error is returned.
 */
#include "scanner/path_facts.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "util/byte_path.hpp"
#include "util/fs/fs_calls.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// Beyond roughly 285 years from 1970 the clock cannot hold the time: none.
std::optional<std::string> time_text(const FsTime& ts) {
  // The sum below is in nanoseconds, and a signed 64-bit count of those ends near 9.22 billion
  // seconds. Testing the seconds first keeps the conversion from overflowing.
  constexpr std::int64_t kLimit = 9'000'000'000LL;
  if (ts.sec > kLimit || ts.sec < -kLimit) return std::nullopt;
  SystemTime t{std::chrono::duration_cast<SystemTime::duration>(std::chrono::seconds(ts.sec) +
                                                                std::chrono::nanoseconds(ts.nsec))};
  return rfc3339_utc(t);
}

bool last_component_hidden(const std::string& path) {
  auto parts = path_components(path);
  if (parts.empty()) return false;
  std::string_view name = parts.back();
  // "." and ".." start with a dot but name folders, not hidden entries; "/a/.cache" is hidden,
  // "/a/.." is not.
  if (name == "/" || name == "." || name == ".." || !is_valid_utf8(name)) return false;
  return name[0] == '.';
}

// Entry names with valid UTF-8; none when the folder cannot be listed.
std::optional<std::vector<std::string>> child_names(const std::string& path) {
  // If the folder was replaced by a link or a file since the stat, these flags make the open fail
  // instead of listing something else.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  os_fs::DirReader reader(fd.get());
  std::vector<std::string> names;
  FsDirEntry e;
  while (reader.next(e))
    if (is_valid_utf8(e.name)) names.emplace_back(e.name);
  return names;
}

}  // namespace

CleanItemMeta collect_path_facts(const std::string& path) {
  CleanItemMeta m;
  m.is_hidden = last_component_hidden(path);
  FsStat st;
  // `c_str()` would end at an embedded NUL and the stat would describe a shorter, different path,
  // so such a path is treated as unreadable.
  if (path.find('\0') != std::string::npos ||
      os_fs::stat_at(AT_FDCWD, path.c_str(), false, kFsModified | kFsAccessed | kFsBorn, st) != 0) {
    m.file_type = FileKind::other;
    return m;
  }
  if (S_ISDIR(st.mode)) {
    m.file_type = FileKind::directory;
  } else if (S_ISLNK(st.mode)) {
    m.file_type = FileKind::symlink;
  } else if (S_ISREG(st.mode)) {
    m.file_type = FileKind::file;
  } else {
    m.file_type = FileKind::other;
  }
  m.is_symlink = m.file_type == FileKind::symlink;
  if (st.has & kFsModified) m.modified_at = time_text(st.modified);
  if (st.has & kFsAccessed) m.accessed_at = time_text(st.accessed);
  if (st.has & kFsBorn) m.created_at = time_text(st.born);
  if (m.file_type == FileKind::directory) {
    if (auto names = child_names(path)) {
      // Names that are not valid UTF-8 were left out, so they are missing from this count too.
      m.child_count = names->size();
      // Only the first five names in byte order need sorting: 7 names give k = 5, 2 names give k =
      // 2.
      std::size_t k = std::min<std::size_t>(5, names->size());
      std::partial_sort(names->begin(), names->begin() + static_cast<std::ptrdiff_t>(k),
                        names->end());
      m.sample_children.assign(names->begin(), names->begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  return m;
}

}  // namespace pt
