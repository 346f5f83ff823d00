#pragma once
// Reading an application's icon file: whole, never through a link, and only up to a
// cap, so a bundle cannot make the list read another file or a huge one.
#include <cstdint>
#include <optional>
#include <string>

#include "util/fs/fs_calls.hpp"

namespace pt {

// Far above any real icon (a full .icns is about 1 MiB).
inline constexpr std::uint64_t kIconMaxBytes = 4 * 1024 * 1024;

struct IconFile {
  std::string bytes;
  FsTime modified;
};

// The regular file `name` of the folder `dirfd`, opened without following a link and
// without blocking, when it holds at most `cap` bytes.
std::optional<IconFile> read_capped_file_at(int dirfd, const std::string& name, std::uint64_t cap);

// The icon `icon` of the bundle `bundle` (a path inside it): the bundle folder as found,
// every folder below it and the file itself reached without following a link.
std::optional<IconFile> read_bundle_icon(const std::string& bundle, const std::string& icon);

}  // namespace pt
