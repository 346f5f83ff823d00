#pragma once
// Shallow folder walks bounded by depth: direct entries (depth 1), or down to depth 2.
// Symbolic links are never followed; entries that cannot be read are skipped; the
// order is the file system's listing order, each folder's entries right after it.
#include <string>
#include <vector>

namespace pt {

struct WalkEntry {
  std::string path;         // the folder joined with the entry's relative path
  std::string name;         // the entry's own file name (bytes)
  std::string parent_name;  // the file name of the folder holding it
  int depth = 1;
  bool is_dir = false;  // by its own file type (a link to a folder is not one)
  bool is_symlink = false;
};

// Entries of `root` whose depth lies in [min_depth, max_depth]. Nothing when the
// root cannot be listed.
std::vector<WalkEntry> walk_shallow(const std::string& root, int min_depth, int max_depth);

// The entry paths directly in `folder`, in listing order; nothing when it cannot be
// listed.
std::vector<std::string> list_folder(const std::string& folder);

}  // namespace pt
