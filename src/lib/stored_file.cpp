#include "lib/stored_file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {

Result<std::optional<std::string>> read_stored_bytes(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return std::optional<std::string>{};
    return fail(os_error_text(errno));
  }
  auto text = read_file(path);
  if (!text) return fail(text.error());
  return std::optional<std::string>(std::move(*text));
}

}  // namespace pt
