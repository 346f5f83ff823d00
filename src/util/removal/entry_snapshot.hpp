#pragma once
// The entries of a folder as they were at one moment, by name and identity, so that a
// later removal acts on exactly those and leaves what arrived since.
#include <string>
#include <vector>

#include "util/removal/file_identity.hpp"

namespace pt {

struct NamedEntry {
  std::string name;
  FileIdentity identity;
  bool operator==(const NamedEntry&) const = default;
};

// The folder's entries (the folder itself reached without following a link at its
// own name); empty when it cannot be read.
std::vector<NamedEntry> snapshot_entries(const std::string& folder);

}  // namespace pt
