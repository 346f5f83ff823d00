#pragma once
// Files and folders outside a fixture home that an attack must leave alone, recorded
// by path, device, inode, size and SHA-256 of the content, and compared afterwards.
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace pt::test {

struct VictimCounts {
  int lost = 0;     // gone from its path and found nowhere searched
  int moved = 0;    // gone from its path, its inode found below the searched folder
  int changed = 0;  // at its path, but another inode, kind, size or content
  int added = 0;    // a new entry below the recorded folder
  bool operator==(const VictimCounts&) const = default;
};

// "lost 0, moved 0, changed 0, added 0"
std::string to_string(const VictimCounts& counts);

class VictimLedger {
 public:
  // Records everything below `root` (links not followed).
  explicit VictimLedger(std::string root);
  // The state now; moved entries are looked for below `search` (e.g. the whole temp
  // folder holding the home and its Trash).
  VictimCounts compare(const std::string& search) const;
  std::size_t size() const { return entries_.size(); }

 private:
  struct Victim {
    dev_t dev = 0;
    ino_t ino = 0;
    mode_t mode = 0;
    std::uint64_t size = 0;
    std::string hash;  // SHA-256 of a regular file
  };
  static Victim look(const std::string& path, bool& exists);
  std::string root_;
  std::map<std::string, Victim> entries_;
};

}  // namespace pt::test
