/*
 * Opens an icon by stepping down from the bundle folder, each open relative to the folder held so
 * far.
 */
#include "apps/icon_file.hpp"

#include <fcntl.h>

#include <string_view>
#include <vector>

#include "util/byte_path.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {

std::optional<IconFile> read_bundle_icon(const std::string& bundle, const std::string& icon) {
  if (bundle.find('\0') != std::string::npos || !path_strictly_under(icon, bundle))
    return std::nullopt;
  auto parts = path_components(icon);
  auto base = path_components(bundle);
  // The bundle itself may be reached through a link, as the list found it.
  UniqueFd dir(::open(bundle.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return std::nullopt;
  // Starts below the bundle and stops before the last component, which is the file: for /A/B.app
  // and /A/B.app/C/D/i.icns it opens C, then D.
  for (std::size_t i = base.size(); i + 1 < parts.size(); ++i) {
    std::string name(parts[i]);
    UniqueFd next(os_fs::open_search_dir(dir.get(), name.c_str()));
    if (!next.valid()) return std::nullopt;
    dir = std::move(next);
  }
  return read_capped_file_at(dir.get(), std::string(parts.back()), kIconMaxBytes);
}

}  // namespace pt
