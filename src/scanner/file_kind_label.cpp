/*
 * Maps the lowercased extension of a path's last component to a fixed label, or to none when there
 * is no extension or no matching row.
 */
#include "scanner/file_kind_label.hpp"

#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {

std::optional<std::string> file_kind_label(std::string_view path) {
  auto parts = path_components(path);
  if (parts.empty()) return std::nullopt;
  std::string_view name = parts.back();
  if (name == "/" || name == "." || name == "..") return std::nullopt;
  // The last dot decides, so "a.tar.zip" is looked up as "zip".
  auto dot = name.rfind('.');
  // No dot, or only a leading one (".bashrc"): no extension.
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view raw = name.substr(dot + 1);
  // An extension that is not valid UTF-8 becomes empty, as does a name ending in a dot, and an
  // empty one matches no row.
  std::string ext = is_valid_utf8(raw) ? unicode_lower(raw) : std::string();
  struct Row {
    std::string_view ext;
    const char* label;
  };
  static constexpr Row kTable[] = {
      {"pkg", "安装包"},   {"xip", "安装包"}, {"zip", "压缩包"}, {"rar", "压缩包"},
      {"7z", "压缩包"},    {"mov", "视频"},   {"mp4", "视频"},   {"mkv", "视频"},
      {"jpg", "图片"},     {"jpeg", "图片"},  {"png", "图片"},   {"heic", "图片"},
      {"dmg", "磁盘镜像"},
  };
  for (const Row& r : kTable)
    if (r.ext == ext) return std::string(r.label);
  return std::nullopt;
}

}  // namespace pt
