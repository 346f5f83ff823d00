/*
 * Splits the last component of a path; stem and extension both build on path_file_name_part, so a
 * path without a usable name has neither.
 */
#include "util/path_parts.hpp"

#include "util/byte_path.hpp"

namespace pt {
namespace {

// (stem, extension) of a file name; a leading dot belongs to the stem.
std::pair<std::string, std::optional<std::string>> split_name(const std::string& name) {
  // The last dot decides: "a.tar.gz" gives "a.tar" and "gz", and "name." gives "name" with an
  // empty extension, which differs from none.
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, std::nullopt};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

std::optional<std::string> path_file_name_part(std::string_view path) {
  std::string name = path_file_name(path);
  if (name.empty() || name == "/" || name == "." || name == "..") return std::nullopt;
  return name;
}

std::optional<std::string> path_file_stem(std::string_view path) {
  auto name = path_file_name_part(path);
  if (!name) return std::nullopt;
  return split_name(*name).first;
}

std::optional<std::string> path_extension(std::string_view path) {
  auto name = path_file_name_part(path);
  if (!name) return std::nullopt;
  return split_name(*name).second;
}

}  // namespace pt
