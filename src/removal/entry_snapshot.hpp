#pragma once
// The entries of a folder as they were at one moment, by name and identity, so that a
// later removal acts on exactly those and leaves what arrived since.
#include <string>
#include <vector>

#include "util/fs/file_identity.hpp"

namespace pt {

struct NamedEntry {
  std::string name;
  FileIdentity identity;
  FileTime since;  // EntryFacts::since
  bool operator==(const NamedEntry&) const = default;
};

// The folder's entries, not following links (nor one at the folder's own name); empty
// when it cannot be read.
std::vector<NamedEntry> snapshot_entries(const std::string& folder);

// The entry `name` of the open folder `dirfd` is still the object in `entry`.
bool still_entry(int dirfd, const NamedEntry& entry);

}  // namespace pt
