/*
 * Lists a folder to a limited depth through open directory descriptors. walk_shallow opens the
 * root and hands the descriptor to walk_fd, which appends to one shared vector and calls itself
 * for subfolders. Failures give fewer entries, not an error.
 */
#include "apps/shallow_walk.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "util/byte_path.hpp"

namespace pt {
namespace {

bool is_dot_or_dotdot(const char* name) {
  return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2]));
}

// Walks the folder open at `fd` (taking ownership), appending entries in range.
void walk_fd(int fd, const std::string& path, const std::string& name, int depth, int min_depth,
             int max_depth, std::vector<WalkEntry>& out) {
  // On success the stream owns fd and closedir closes it; on failure fd still has to be closed
  // here.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return;
  }
  while (struct dirent* e = ::readdir(dir)) {
    if (is_dot_or_dotdot(e->d_name)) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    WalkEntry entry;
    entry.name = e->d_name;
    entry.path = path_join(path, entry.name);
    entry.parent_name = name;
    entry.depth = depth;
    entry.is_dir = S_ISDIR(st.st_mode);
    entry.is_symlink = S_ISLNK(st.st_mode);
    // The minimum limits what is reported, not what is entered: with a range of 2 to 2, depth 1
    // folders are left out but still walked.
    if (depth >= min_depth) out.push_back(entry);
    if (entry.is_dir && depth < max_depth) {
      // O_NOFOLLOW makes the open fail if the folder was replaced by a link after fstatat.
      int child =
          ::openat(::dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) walk_fd(child, entry.path, entry.name, depth + 1, min_depth, max_depth, out);
    }
  }
  ::closedir(dir);
}

}  // namespace

std::vector<WalkEntry> walk_shallow(const std::string& root, int min_depth, int max_depth) {
  std::vector<WalkEntry> out;
  if (root.empty() || root.find('\0') != std::string::npos || max_depth < 1) return out;
  // The root itself may be reached through a link, as any folder the caller names.
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return out;
  walk_fd(fd, root, path_file_name(root), 1, min_depth, max_depth, out);
  return out;
}

std::vector<std::string> list_folder(const std::string& folder) {
  std::vector<std::string> out;
  for (auto& entry : walk_shallow(folder, 1, 1)) out.push_back(std::move(entry.path));
  return out;
}

}  // namespace pt
