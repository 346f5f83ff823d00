#pragma once
// Reading a small file whole from a place a bundle or another user controls: never
// through a link, never a FIFO or a device, never past a cap.
#include <cstdint>
#include <optional>
#include <string>

#include "util/fs/fs_calls.hpp"

namespace pt {

struct CappedFile {
  std::string bytes;
  FsTime modified;
};

// The regular file `name` of the folder `dirfd` (AT_FDCWD with a path works too) when
// it holds at most `cap` bytes. Its kind is looked at before it is opened, so a FIFO
// or a device there is never opened (opening one can block or act); it is then opened
// without following a link and without blocking, and read only when the handle is
// still that regular file.
std::optional<CappedFile> read_capped_file_at(int dirfd, const std::string& name,
                                              std::uint64_t cap);

}  // namespace pt
