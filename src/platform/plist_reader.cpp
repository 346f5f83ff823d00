/*
 * Holds the parts that need no parser: a linear key search, where the first of duplicate keys
 * wins, and file loading, which applies the size cap before parse.
 */
#include "platform/plist_reader.hpp"

#include <fcntl.h>

#include "util/fs/capped_read.hpp"

namespace pt {

const PlistValue* PlistValue::find(std::string_view key) const {
  if (kind != Kind::Dict) return nullptr;
  for (const auto& [name, value] : entries)
    if (name == key) return &value;
  return nullptr;
}

std::optional<PlistValue> PlistReader::read_file(const std::string& path) const {
  auto file = read_capped_file_at(AT_FDCWD, path, kMaxPlistBytes);
  if (!file) return std::nullopt;
  return parse(file->bytes);
}

}  // namespace pt
