/*
 * Makes a folder if needed and opens it relative to a handle on its parent, so the last name is
 * resolved without following a link.
 */
#include "util/own_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {

// Mode 700 applies only to a folder made here; an existing one keeps its own.
Result<UniqueFd> open_own_folder_at(int parent, const std::string& name) {
  // mkdirat never follows a link at `name`: one there answers EEXIST and makes nothing.
  if (::mkdirat(parent, name.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(os_error_text(errno));
  UniqueFd dir(::openat(parent, name.c_str(), kFolderHandleFlags | O_NOFOLLOW));
  if (dir.valid()) return dir;
  // Saved first, because fstatat may overwrite errno.
  int error = errno;
  struct stat st {};
  if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
    return fail(kOwnFolderIsLink);
  return fail(os_error_text(error));
}

Result<UniqueFd> open_own_folder(const std::string& path) {
  std::string parent = path_parent(path);
  if (!parent.empty()) {
    if (auto made = create_dirs(parent); !made) return fail(made.error());
  }
  // Links in the parent path are not checked here.
  auto above = open_folder(parent);
  if (!above) return fail(above.error());
  return open_own_folder_at(above->get(), path_file_name(path));
}

}  // namespace pt
