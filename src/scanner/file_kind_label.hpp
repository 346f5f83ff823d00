#pragma once
// A short label for a file's kind by its extension ("视频" for Movie.MP4), or none.
#include <optional>
#include <string>
#include <string_view>

namespace pt {

std::optional<std::string> file_kind_label(std::string_view path);

}  // namespace pt
