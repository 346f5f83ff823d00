/*
 * Scans the list for an exact path; the returned view shares the embedded bytes, and the first
 * match wins.
 */
#include "util/embedded_file.hpp"

namespace pt {

std::optional<std::string_view> find_embedded(const std::vector<EmbeddedFile>& files,
                                              std::string_view path) {
  for (const auto& f : files)
    if (f.path == path) return f.bytes;
  return std::nullopt;
}

}  // namespace pt
