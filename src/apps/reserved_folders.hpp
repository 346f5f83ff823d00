#pragma once
// Folders that are never one application's data, whatever its name: the home folder,
// ~/Library and its direct children, ~/.config, ~/.local, ~/.local/share, the
// applications folders, and the folders the platform keeps with everything inside
// them: the key store (the Secret Service's keyrings, which hold this program's API
// keys and the user's passwords), the Trash folders and the program's own data. An app
// called "config" would otherwise claim all of ~/.config, one called "keyrings" the
// user's passwords.
#include <sys/types.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_roots.hpp"

namespace pt {

class ReservedFolders {
 public:
  ReservedFolders(const SystemRoots& roots, const std::optional<std::string>& home);

  // Compared by path text and by file identity (links followed), so a link or another
  // spelling of the same folder is caught too; inside a platform folder by path text
  // and by canonical path.
  bool contains(const std::string& path) const;

 private:
  using FileId = std::pair<dev_t, ino_t>;
  std::vector<std::string> texts_;
  std::vector<FileId> ids_;
  std::optional<std::string> library_;
  std::optional<FileId> library_id_;
  // The platform's folders, as written and canonical: nothing in them is an app's.
  std::vector<std::string> platform_;
};

}  // namespace pt
