#include "lib/stored_file.hpp"

#include <sys/stat.h>

#include <cerrno>

#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {

Result<StoredBytes> read_stored_bytes(const std::string& path, std::uint64_t max_bytes) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    // Only ENOENT counts as missing. Other failures, such as EACCES on a parent folder, stay
    // errors, so callers don't start afresh over a file they couldn't see.
    if (errno == ENOENT) return StoredBytes{};
    return fail(os_error_text(errno));
  }
  auto text = read_file_up_to(path, max_bytes);
  if (!text) return fail(text.error());
  // Success without text means over max_bytes.
  if (!*text) return StoredBytes{StoredBytes::Kind::too_large, {}};
  return StoredBytes{StoredBytes::Kind::read, std::move(**text)};
}

}  // namespace pt
