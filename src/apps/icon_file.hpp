#pragma once
// Reading an application's icon file: whole, never through a link, and only up to a
// cap, so a bundle cannot make the list read another file or a huge one.
#include <cstdint>
#include <optional>
#include <string>

#include "util/fs/capped_read.hpp"

namespace pt {

// Far above any real icon (a full .icns is about 1 MiB).
inline constexpr std::uint64_t kIconMaxBytes = 4 * 1024 * 1024;

using IconFile = CappedFile;

// The icon `icon` of the bundle `bundle` (a path inside it): the bundle folder as found,
// every folder below it and the file itself reached without following a link.
std::optional<IconFile> read_bundle_icon(const std::string& bundle, const std::string& icon);

}  // namespace pt
