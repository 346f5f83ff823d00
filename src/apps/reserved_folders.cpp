/*
 * Decides whether a path is a folder that must not be taken for one application's data. The
 * constructor gathers texts, file identities and platform folders once, and contains only reads
 * them. It goes from text comparisons to file identity and last to the canonical path; the first
 * match answers yes.
 */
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
  // An inode number is unique only within its device, so both are needed to identify a folder.
  return std::make_pair(st.st_dev, st.st_ino);
}

// The folders the platform layer keeps in the home: the Secret Service's key store, the
// Trash, and the program's own data, cache and window data. The XDG data folder is
// taken as set and as its default, since either may be the one in use.
std::vector<std::string> platform_folders(const std::string& home) {
  std::vector<std::string> data_folders{path_join(home, ".local/share")};
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (data_home && *data_home == '/') data_folders.emplace_back(data_home);
  std::vector<std::string> out{path_join(home, ".Trash"),
                               path_join(path_join(home, "Library/Application Support"), kBundleId),
                               path_join(home, "Library/Caches/pellacor-tarnel")};
  for (const auto& data : data_folders)
    for (const char* name : {"keyrings", "Trash", "pellacor-tarnel"})
      out.push_back(path_join(data, name));
  return out;
}

}  // namespace

ReservedFolders::ReservedFolders(const SystemRoots& roots, const std::optional<std::string>& home) {
  texts_.push_back(roots.resolve("/Applications"));
  if (home) {
    library_ = path_join(*home, "Library");
    // The empty entry stands for the home folder itself.
    for (const char* rel : {"", "Library", ".config", ".local", ".local/share", "Applications"})
      texts_.push_back(*rel ? path_join(*home, rel) : *home);
    for (auto& folder : platform_folders(*home)) {
      // The canonical form is added beside the written one when there is one. The move must stay
      // last, since both lines before it still need the text.
      if (auto canonical = canonical_path(folder)) platform_.push_back(*canonical);
      texts_.push_back(folder);
      platform_.push_back(std::move(folder));
    }
  }
  // Identities are taken once, here: a folder created later is matched by text only.
  for (const auto& text : texts_)
    if (auto id = file_id(text)) ids_.push_back(*id);
  if (library_) library_id_ = file_id(*library_);
}

bool ReservedFolders::contains(const std::string& path) const {
  for (const auto& text : texts_)
    if (path_equal(path, text)) return true;
  // Looks at the direct parent only: ~/Library/Foo matches, ~/Library/Caches/Foo does not.
  if (library_ && path_equal(path_parent(path), *library_)) return true;
  for (const auto& folder : platform_)
    if (path_equal_or_under(path, folder)) return true;
  if (auto id = file_id(path); id && std::find(ids_.begin(), ids_.end(), *id) != ids_.end())
    return true;
  auto canonical = canonical_path(path);
  if (!canonical) return false;
  // library_id_ is tested first because two empty optionals compare equal; without that, a parent
  // that cannot be read would count as the Library.
  if (library_id_ && file_id(path_parent(*canonical)) == library_id_) return true;
  for (const auto& folder : platform_)
    if (path_equal_or_under(*canonical, folder)) return true;
  return false;
}

}  // namespace pt
