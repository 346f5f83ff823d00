#include "apps/reserved_folders.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "apps/path_guards.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

std::optional<std::pair<dev_t, ino_t>> file_id(const std::string& path) {
  struct stat st {};
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::make_pair(st.st_dev, st.st_ino);
}

}  // namespace

ReservedFolders::ReservedFolders(const SystemRoots& roots, const std::optional<std::string>& home) {
  texts_.push_back(roots.resolve("/Applications"));
  if (home) {
    library_ = path_join(*home, "Library");
    own_ = path_join(path_join(*library_, "Application Support"), kBundleId);
    own_canonical_ = canonical_path(*own_);
    for (const char* rel : {"", "Library", ".config", ".local", ".local/share", "Applications",
                            ".Trash", ".local/share/Trash"})
      texts_.push_back(*rel ? path_join(*home, rel) : *home);
    texts_.push_back(*own_);
  }
  // The freedesktop Trash follows XDG_DATA_HOME when that is set.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && *data_home == '/') texts_.push_back(path_join(data_home, "Trash"));
  for (const auto& text : texts_)
    if (auto id = file_id(text)) ids_.push_back(*id);
  if (library_) library_id_ = file_id(*library_);
}

bool ReservedFolders::contains(const std::string& path) const {
  for (const auto& text : texts_)
    if (path_equal(path, text)) return true;
  if (library_ && path_equal(path_parent(path), *library_)) return true;
  if (own_ && path_equal_or_under(path, *own_)) return true;
  if (auto id = file_id(path); id && std::find(ids_.begin(), ids_.end(), *id) != ids_.end())
    return true;
  auto canonical = canonical_path(path);
  if (!canonical) return false;
  if (library_id_ && file_id(path_parent(*canonical)) == library_id_) return true;
  return own_canonical_ && path_equal_or_under(*canonical, *own_canonical_);
}

}  // namespace pt
