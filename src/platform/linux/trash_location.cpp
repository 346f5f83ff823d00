/*
 * Opens the two folders of a Trash as handles, either under the user's data folder or at the top
 * of the mount that holds an entry. Both routes first get a checked handle on the folder above,
 * pass it with its facts to open_trash_dir for the Trash itself, and then let open_files_and_info
 * do the same one level down. Each step relies on the handle and facts of the step before it, so
 * the order cannot change. The first failure ends the chain and its text is handed up.
 */
#include "platform/linux/trash_location.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// An O_PATH handle is enough as a base for openat and needs no read permission on the folder;
// files and info use kReadDir instead.
constexpr int kPathDir = O_PATH | O_DIRECTORY | O_CLOEXEC;
constexpr int kReadDir = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
// Far more folders than any path has: the walk up ends at "/" long before.
constexpr std::size_t kMaxDepth = 4096;

struct OpenedDir {
  UniqueFd fd;
  EntryFacts facts;
};

// `name` in the folder `dirfd` (whose facts are `above`), opened without following a
// link and checked; `what` names it in the error texts.
Result<OpenedDir> open_trash_dir(int dirfd, const EntryFacts& above, const std::string& name,
                                 int flags, bool create, const std::string& what) {
  UniqueFd fd(::openat(dirfd, name.c_str(), flags | O_NOFOLLOW));
  // EEXIST means another process made the folder between the two calls. The second open and the
  // checks below then judge that folder like one found at the start.
  if (!fd.valid() && errno == ENOENT && create) {
    if (::mkdirat(dirfd, name.c_str(), 0700) != 0 && errno != EEXIST)
      return fail(what + ": " + os_error_text(errno));
    fd = UniqueFd(::openat(dirfd, name.c_str(), flags | O_NOFOLLOW));
  }
  if (!fd.valid()) {
    // With O_DIRECTORY and O_NOFOLLOW a link or a plain file fails here, so these two codes get a
    // clearer text than the system's.
    if (errno == ELOOP || errno == ENOTDIR) return fail(what + " is a link or not a folder");
    return fail(what + ": " + os_error_text(errno));
  }
  auto facts = fd_facts(fd.get());
  if (!facts) return fail(what + ": " + os_error_text(facts.error()));
  if (!facts->is_dir()) return fail(what + " is a link or not a folder");
  if (facts->owner != ::geteuid()) return fail(what + " is not owned by the user");
  if (crosses_mount(above, *facts)) return fail(what + " is another mount");
  return OpenedDir{std::move(fd), *facts};
}

// `trash` is the Trash folder itself; files and info are opened below it.
Result<TrashDirs> open_files_and_info(const OpenedDir& trash, bool create,
                                      const std::string& what) {
  auto files =
      open_trash_dir(trash.fd.get(), trash.facts, "files", kReadDir, create, what + "/files");
  if (!files) return fail(files.error());
  auto info = open_trash_dir(trash.fd.get(), trash.facts, "info", kReadDir, create, what + "/info");
  if (!info) return fail(info.error());
  return TrashDirs{std::move(files->fd), files->facts, std::move(info->fd)};
}

std::string data_folder() {
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && data_home[0] == '/') return data_home;
  auto home = home_dir();
  if (!home || home->empty() || (*home)[0] != '/') return {};
  return path_join(*home, ".local/share");
}

// Makes the missing folders of an absolute path (0700: the XDG data folder is private
// to its user).
void make_folders(const std::string& path) {
  // Tries each prefix in turn, for /home/u/.local/share first /home, then /home/u and so on. The
  // results of mkdir are ignored because existing folders fail too; a real failure shows when the
  // caller opens the path again.
  std::string prefix;
  for (auto part : path_components(path)) {
    if (part == "/") continue;
    prefix += '/';
    prefix += part;
    ::mkdir(prefix.c_str(), 0700);
  }
}

}  // namespace

std::string home_trash_path() {
  std::string data = data_folder();
  return data.empty() ? std::string() : path_join(data, "Trash");
}

Result<TrashDirs> open_home_trash(bool create) {
  std::string data = data_folder();
  if (data.empty()) return fail("the home folder is unknown");
  // c_str() would end at an embedded NUL and open a shorter path than the one given.
  if (data.find('\0') != std::string::npos) return fail("Invalid argument");
  UniqueFd data_fd(::open(data.c_str(), kPathDir));
  if (!data_fd.valid() && errno == ENOENT && create) {
    make_folders(data);
    data_fd = UniqueFd(::open(data.c_str(), kPathDir));
  }
  if (!data_fd.valid()) return fail(data + ": " + os_error_text(errno));
  auto data_facts = fd_facts(data_fd.get());
  if (!data_facts) return fail(os_error_text(data_facts.error()));
  auto trash = open_trash_dir(data_fd.get(), *data_facts, "Trash", kPathDir, create, "Trash");
  if (!trash) return fail(trash.error());
  return open_files_and_info(*trash, create, "Trash");
}

Result<TopdirTrash> open_topdir_trash(int parent_fd, const EntryFacts& entry) {
  UniqueFd current(::openat(parent_fd, ".", kPathDir));
  if (!current.valid()) return fail(os_error_text(errno));
  auto facts = fd_facts(current.get());
  if (!facts) return fail(os_error_text(facts.error()));
  std::size_t depth = 0;
  for (; depth < kMaxDepth; ++depth) {
    UniqueFd up(::openat(current.get(), "..", kPathDir));
    if (!up.valid()) return fail(os_error_text(errno));
    auto up_facts = fd_facts(up.get());
    if (!up_facts) return fail(os_error_text(up_facts.error()));
    // At "/" the parent is the folder itself, which ends the climb; so does a parent on another
    // mount. Breaking before the assignment keeps `current` and `facts` on the last folder of the
    // entry's mount. For an entry in /mnt/usb/a/b with the mount at /mnt/usb, the loop moves to a,
    // then usb, and stops with depth 2.
    if (up_facts->id == facts->id || crosses_mount(entry, *up_facts)) break;
    current = std::move(up);
    facts = up_facts;
  }
  std::string name = ".Trash-" + std::to_string(::geteuid());
  auto trash = open_trash_dir(current.get(), *facts, name, kPathDir, true, name);
  if (!trash) return fail(trash.error());
  auto dirs = open_files_and_info(*trash, true, name);
  if (!dirs) return fail(dirs.error());
  return TopdirTrash{std::move(*dirs), depth};
}

}  // namespace pt
