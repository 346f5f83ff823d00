#pragma once
// Writing a file the user named (an export): a new file is written beside the target
// and renamed over it, so the target is replaced, never opened; the target's folder is
// opened once by the caller and every step goes through that handle. Only an absent target,
// a regular file or a link (the link itself is replaced, never followed) is replaced; a
// folder, FIFO, device or socket there is refused before anything is written, so no
// call ever waits on a FIFO and no device node is swapped for a file.
#include <sys/types.h>

#include <string>

#include "util/result.hpp"

namespace pt {

inline constexpr const char* kTargetIsFifo = "the target is a FIFO, not a regular file";
inline constexpr const char* kTargetIsDevice = "the target is a device, not a regular file";
inline constexpr const char* kTargetIsSocket = "the target is a socket, not a regular file";

// Whether `name` in the open folder `dir` may be replaced: missing, a regular file or a
// link. A folder fails with EISDIR's text, the special files with the texts above.
Status check_replaceable_at(int dir, const std::string& name);

// Writes `bytes` to `name` in the open folder `dir` (mode 666 before the umask) through a
// temporary file beside it, flushed and renamed over it, every step through `dir`.
Status replace_file_at(int dir, const std::string& name, const std::string& bytes);

// Copies `from` (a regular file, opened without blocking) to `name` in `dir` the same
// way, with the source's permission bits. When `name` is the source itself (same device
// and inode, not through a link), nothing is written.
Status copy_file_replacing_at(const std::string& from, int dir, const std::string& name);

}  // namespace pt
