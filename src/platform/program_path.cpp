/*
 * Tries the PATH folders from left to right and returns the first candidate that is a regular file
 * this process may execute.
 */
#include "platform/program_path.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

#include "util/byte_path.hpp"

namespace pt {

std::optional<std::string> find_program_on_path(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
  const char* env = std::getenv("PATH");
  // An unset and an empty PATH both fall back to this list.
  std::string_view path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    auto colon = path.find(':');
    std::string_view dir = path.substr(0, colon);
    // Empty and relative entries would make the current folder choose the program.
    if (!dir.empty() && dir[0] == '/') {
      std::string candidate = path_join(dir, name);
      struct stat st {};
      // The file type is checked as well because X_OK also succeeds for a folder that may be
      // searched.
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0)
        return candidate;
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

}  // namespace pt
