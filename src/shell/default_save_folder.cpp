/*
 * Gives the Downloads folder when stat finds a directory there (a link to one counts), else the
 * home folder; without an absolute home path, nothing.
 */
#include "shell/default_save_folder.hpp"

#include <sys/stat.h>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {

std::optional<std::string> default_save_folder() {
  auto home = home_dir();
  if (!home || home->empty() || (*home)[0] != '/') return std::nullopt;
  std::string downloads = path_join(*home, "Downloads");
  struct stat st {};
  if (::stat(downloads.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return downloads;
  return *home;
}

}  // namespace pt
