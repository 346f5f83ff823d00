#include "removal/entry_snapshot.hpp"

#include <fcntl.h>

#include "util/dir_listing.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {

std::vector<NamedEntry> snapshot_entries(const std::string& folder) {
  std::vector<NamedEntry> out;
  if (folder.find('\0') != std::string::npos) return out;
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return out;
  auto listing = list_directory(folder, false, nullptr);
  for (const auto& entry : listing.entries) {
    auto facts = entry_facts_at(dir.get(), entry.name.c_str());
    if (facts) out.push_back(NamedEntry{entry.name, facts->id, facts->since});
  }
  return out;
}

bool still_entry(int dirfd, const NamedEntry& entry) {
  auto facts = entry_facts_at(dirfd, entry.name.c_str());
  return facts && facts->id == entry.identity && facts->since == entry.since;
}

}  // namespace pt
