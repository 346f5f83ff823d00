/*
 * Wraps realpath, so the path must exist for a result to be formed.
 */
#include "util/canonical_path.hpp"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace pt {

std::expected<std::string, int> resolve_canonical_path(const std::string& path) {
  if (path.empty()) return std::unexpected(ENOENT);
  // realpath would stop at the NUL and resolve a shorter path than the one given.
  if (path.find('\0') != std::string::npos) return std::unexpected(EINVAL);
  char buf[PATH_MAX];
  if (!::realpath(path.c_str(), buf)) return std::unexpected(errno);
  return std::string(buf);
}

std::optional<std::string> canonical_path(const std::string& path) {
  auto c = resolve_canonical_path(path);
  return c ? std::optional<std::string>(std::move(*c)) : std::nullopt;
}

}  // namespace pt
