#pragma once
// Folders that are never one application's data, whatever its name: the home folder,
// ~/Library and its direct children, ~/.config, ~/.local, ~/.local/share, the Trash
// folders, the applications folders, and the program's own data folder with
// everything inside it. An app called "config" would otherwise claim all of ~/.config.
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
  // spelling of the same folder is caught too.
  bool contains(const std::string& path) const;

 private:
  using FileId = std::pair<dev_t, ino_t>;
  std::vector<std::string> texts_;
  std::vector<FileId> ids_;
  std::optional<std::string> library_;
  std::optional<FileId> library_id_;
  std::optional<std::string> own_;
  std::optional<std::string> own_canonical_;
};

}  // namespace pt
