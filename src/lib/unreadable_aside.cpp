/*
 * Moves an unreadable file to another name and logs either outcome, handing the result back so the
 * caller can stop while the old file is still in place.
 */
#include "lib/unreadable_aside.hpp"

#include "lib/log_files.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {

Result<std::string> set_unreadable_aside(const std::string& path, std::string_view target) {
  auto aside = move_aside(path);
  if (!aside) {
    // Names may hold bytes that are not UTF-8, which JSON text cannot carry.
    log_backend("error", target, "Unreadable file could not be moved aside",
                Json{{"error", aside.error()}, {"file", lossy_utf8(path_file_name(path))}});
    return aside;
  }
  log_backend("error", target, "Unreadable file moved aside; a new one is started",
              Json{{"file", lossy_utf8(path_file_name(path))},
                   {"movedTo", lossy_utf8(path_file_name(*aside))}});
  return aside;
}

}  // namespace pt
