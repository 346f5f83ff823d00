#pragma once
// Every entry below a folder with its kind and content (files) or target (links), to
// prove a folder came through an operation byte for byte.
#include <sys/types.h>

#include <map>
#include <string>

namespace pt::test {

// Key: path relative to `root`; value: "file:<content>", "dir" or "link:<target>".
std::map<std::string, std::string> tree_snapshot(const std::string& root);

// One file's inode and bytes (a link at the path is followed), to tell that nothing
// replaced or changed it.
struct FileIdentity {
  ino_t ino = 0;
  std::string bytes;
  bool operator==(const FileIdentity&) const = default;
};
FileIdentity file_identity(const std::string& path);

}  // namespace pt::test
