/*
 * Answers the file questions of the maintenance actions: what a folder holds, which extension a
 * name has, and how old, large or readable a file is. Failures come back as an empty list, none, 0
 * or false, so callers need no error path but cannot tell an unreadable folder from an empty one.
 * Nothing here changes a file.
 */
#include "system_optimization/action_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "util/tree_walk.hpp"

namespace pt {

std::optional<std::string_view> name_extension(std::string_view name) {
  auto dot = name.rfind('.');
  // "a.tar.gz" gives "gz" and ".a.db" gives "db"; "a." gives an empty extension, which is not the
  // same as none.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool has_extension(std::string_view path, std::string_view extension) {
  auto slash = path.rfind('/');
  // Cut to the last component first, or a dot in a folder name would count: "/x.db/log" has no
  // extension. The comparison is case-sensitive.
  auto ext = name_extension(slash == std::string_view::npos ? path : path.substr(slash + 1));
  return ext && *ext == extension;
}

std::vector<std::string> walk_entries(const std::string& folder) {
  std::vector<std::string> out;
  walk_tree_sequential(WalkSpec{{folder}, {}}, [&out](const WalkItem& item) {
    // Depth 0 is the folder itself, which callers must not get back as one of its own entries.
    if (item.is_error() || item.depth == 0 || !item.facts.ok()) return WalkAction::kContinue;
    out.push_back(*item.path);
    return WalkAction::kContinue;
  });
  return out;
}

std::vector<std::string> listing_entries(const std::string& folder) {
  std::vector<std::string> out;
  auto listing = list_directory(folder, true, nullptr);
  for (const auto& entry : listing.entries)
    if (entry.facts.ok()) out.push_back(path_join(folder, entry.name));
  return out;
}

std::optional<std::uint64_t> file_age_days(const std::string& path,
                                           std::chrono::system_clock::time_point now) {
  struct stat st {};
  // c_str() ends at the first NUL, so a path holding one would be looked up as a different,
  // shorter path.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  auto modified = std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(
          std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
  // Must come before the cast below, where a negative span would turn into a huge age.
  if (modified > now) return std::nullopt;
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now - modified).count();
  // Division drops the remainder: 86399 s is 0 days, 172800 s is 2.
  return static_cast<std::uint64_t>(seconds) / 86400;
}

std::uint64_t file_size_or_zero(const std::string& path) {
  struct stat st {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return 0;
  return static_cast<std::uint64_t>(st.st_size);
}

bool readable_regular_file(const std::string& path) {
  if (path.find('\0') != std::string::npos) return false;
  // Non-blocking so that a fifo planted under a plist name cannot hold the check.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  // Asked of the open descriptor, so the answer is about the very file that was opened even if the
  // path is replaced meanwhile.
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  ::close(fd);
  return regular;
}

}  // namespace pt
