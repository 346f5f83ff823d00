/*
 * Replaces a named file by filling a new one beside it and renaming that into place. Both public
 * writers go through write_replacing and differ only in the mode and in the callback that fills
 * the descriptor. Failures come back as Status texts, and a failed kind check stops the work
 * before the callback runs.
 */
#include "util/replace_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "util/files.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

Status check_kind(mode_t mode) {
  if (S_ISREG(mode) || S_ISLNK(mode)) return {};
  if (S_ISDIR(mode)) return fail(os_error_text(EISDIR));
  if (S_ISFIFO(mode)) return fail(kTargetIsFifo);
  if (S_ISSOCK(mode)) return fail(kTargetIsSocket);
  return fail(kTargetIsDevice);
}

// Checked again right before the rename: what took the name meanwhile is not replaced
// when it is a special file.
Status write_replacing(int dir, const std::string& name, mode_t mode, bool exact_mode,
                       const std::function<Status(int)>& fill) {
  // This first check refuses a bad target before any temporary file exists; the lambda below
  // repeats it for the moment of the rename.
  if (auto ok = check_replaceable_at(dir, name); !ok) return ok;
  return write_beside_and_rename_at(dir, name, mode, exact_mode, fill,
                                    [&] { return check_replaceable_at(dir, name); });
}

}  // namespace

Status check_replaceable_at(int dir, const std::string& name) {
  struct stat st {};
  if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {};
    return fail(os_error_text(errno));
  }
  return check_kind(st.st_mode);
}

Status replace_file_at(int dir, const std::string& name, const std::string& bytes) {
  return write_replacing(dir, name, 0666, false,
                         [&](int fd) { return write_all(fd, bytes.data(), bytes.size()); });
}

Status copy_file_replacing_at(const std::string& from, int dir, const std::string& name) {
  auto opened = open_regular_for_reading(from);
  if (!opened) return fail(opened.error());
  UniqueFd in(*opened);
  struct stat src {};
  if (::fstat(in.get(), &src) != 0) return fail(os_error_text(errno));
  struct stat dst {};
  // A link to the source has an inode of its own, so it does not match here and is replaced by a
  // real copy. A failed lookup, such as a missing target, also falls through to the write.
  if (::fstatat(dir, name.c_str(), &dst, AT_SYMLINK_NOFOLLOW) == 0 && dst.st_dev == src.st_dev &&
      dst.st_ino == src.st_ino)
    return {};
  // The mask keeps the set-id and sticky bits along with the nine permission bits.
  return write_replacing(dir, name, src.st_mode & 07777, true, [&](int out) -> Status {
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(in.get(), buf, sizeof buf);
      if (n < 0) {
        // A signal interrupted the read before it delivered data, so the same read is tried again.
        if (errno == EINTR) continue;
        return fail(os_error_text(errno));
      }
      if (n == 0) return {};
      if (auto w = write_all(out, buf, static_cast<std::size_t>(n)); !w) return w;
    }
  });
}

}  // namespace pt
