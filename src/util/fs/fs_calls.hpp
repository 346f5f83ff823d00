#pragma once
// The file-system calls the walks, the item facts and the removal checks make, behind
// one small interface with one form per system, chosen when the program is built:
//   - linux_fs: statx (birth time, mount id, no automount), getdents64 with a large
//     buffer, and O_PATH for folders that are only searched;
//   - posix_fs: fstatat, readdir and O_RDONLY | O_DIRECTORY, which every POSIX system
//     has (the macOS build uses it).
// `os_fs` names the form this build uses. Both forms are compiled on Linux, so the
// tests hold the portable one to the Linux one. Plain functions: nothing on the walk's
// path costs more than the system call itself.
#include <cstdint>
#include <string_view>

namespace pt {

struct FsTime {
  std::int64_t sec = 0;
  std::uint32_t nsec = 0;
  friend bool operator==(const FsTime&, const FsTime&) = default;
};

// The optional facts a caller asks stat_at for; type, mode, size, device, inode and
// owner always come.
enum FsField : unsigned {
  kFsModified = 1u << 0,
  kFsAccessed = 1u << 1,
  kFsChanged = 1u << 2,
  kFsBorn = 1u << 3,   // only where the file system keeps a birth time
  kFsMount = 1u << 4,  // only where the system tells an entry's mount (Linux)
};

struct FsStat {
  std::uint32_t mode = 0;
  std::uint64_t size = 0;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;
  std::uint32_t uid = 0;
  unsigned has = 0;  // the FsField bits whose facts below were given
  FsTime modified;
  FsTime accessed;
  FsTime changed;
  FsTime born;
  std::uint64_t mount_id = 0;
};

struct FsDirEntry {
  std::string_view name;   // valid until the reader's next call
  unsigned char type = 0;  // DT_* as listed; DT_UNKNOWN when the file system gives none
};

// "." and "..", which the readers leave out.
inline bool is_dot_or_dot_dot(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

#if defined(__linux__)
namespace linux_fs {
#include "util/fs/fs_call_list.inc"
}  // namespace linux_fs
#endif

namespace posix_fs {
#include "util/fs/fs_call_list.inc"
}  // namespace posix_fs

#if defined(__linux__)
namespace os_fs = linux_fs;
#else
namespace os_fs = posix_fs;
#endif

}  // namespace pt
