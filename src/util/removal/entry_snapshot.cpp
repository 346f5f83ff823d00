/*
 * Turns one directory listing into name and device/inode pairs; an entry whose facts could not be
 * read is skipped, as it has no identity to compare later.
 */
#include "util/removal/entry_snapshot.hpp"

#include "util/dir_listing.hpp"

namespace pt {

std::vector<NamedEntry> snapshot_entries(const std::string& folder) {
  std::vector<NamedEntry> out;
  auto listing = list_directory(folder, false, nullptr);
  for (const auto& entry : listing.entries) {
    if (!entry.facts.ok()) continue;
    out.push_back(NamedEntry{entry.name, FileIdentity{static_cast<dev_t>(entry.facts.dev),
                                                      static_cast<ino_t>(entry.facts.ino)}});
  }
  return out;
}

}  // namespace pt
