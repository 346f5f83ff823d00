#pragma once
// Whole-file reads and atomic whole-file writes.
#include <fcntl.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "util/fs/unique_fd.hpp"
#include "util/result.hpp"

namespace pt {

// Creates missing parent folders (mode 777 before the umask). The program's own folders
// (the data and cache folders and every folder in them) are made 0700, so no other
// account can open them (nor hold a lock on them).
Status create_dirs(const std::string& path);
// Writes to a temporary file in the same folder, flushes and renames it into place
// (mode 666 before the umask). Errors are "{} (os error {})" texts.
Status write_file_atomic(const std::string& path, const std::string& bytes);
// The same, the rename made only when `before_rename` agrees once the file is synced.
Status write_file_atomic(const std::string& path, const std::string& bytes,
                         const std::function<Status()>& before_rename);
// The flags of a folder handle that is only searched and written relative to: O_PATH
// (Linux) or O_SEARCH asks for no read permission, so a folder that may be written but
// not listed is still written into.
#if defined(O_PATH)
inline constexpr int kFolderHandleFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#elif defined(O_SEARCH)
inline constexpr int kFolderHandleFlags = O_SEARCH | O_DIRECTORY | O_CLOEXEC;
#else
inline constexpr int kFolderHandleFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// Opens the folder at `path` ("" is the working folder), following links, for the *at
// calls of one write.
Result<UniqueFd> open_folder(const std::string& path);
// write_file_atomic into the open folder `dir`: the temporary file is created, renamed and
// removed relative to that handle, so a folder swapped on the way is never written.
Status write_file_atomic_at(int dir, const std::string& name, const std::string& bytes,
                            const std::function<Status()>& before_rename = {});
// The core of every whole-file write: a new file beside `name` in the open folder `dir`
// (created exclusively, `mode` before the umask, or exactly `mode` when `exact_mode`),
// filled by `fill`, flushed, then renamed over `name` unless `before_rename` refuses at
// the last moment. On any failure the new file is removed and `name` left as it was.
// Every step goes through `dir`, never through a path looked up again.
Status write_beside_and_rename_at(int dir, const std::string& name, mode_t mode, bool exact_mode,
                                  const std::function<Status(int)>& fill,
                                  const std::function<Status()>& before_rename = {});
// Writes all of `size` bytes, going on after interruptions.
Status write_all(int fd, const char* data, std::size_t size);
// Opens without blocking (a FIFO never holds the caller) and reads only a regular file
// (links followed); a folder fails with EISDIR's text, anything else with "not a regular
// file".
Result<int> open_regular_for_reading(const std::string& path);
Result<std::string> read_file(const std::string& path);
// As read_file, but a file of more than `max_bytes` is never read whole: nullopt when
// the handle's size says so before any read, or when reading passes the cap (a file
// that grew meanwhile).
Result<std::optional<std::string>> read_file_up_to(const std::string& path,
                                                   std::uint64_t max_bytes);
// The UTC time now as it may stand in a file name: RFC 3339 with "-" for ":".
std::string file_name_stamp();
// Renames an unreadable file aside ("<path>.unreadable-<UTC time>", numbered when that
// name is taken) so nothing overwrites it; answers the new name.
Result<std::string> move_aside(const std::string& path);

}  // namespace pt
