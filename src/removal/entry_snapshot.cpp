#include "removal/entry_snapshot.hpp"

#include <fcntl.h>

#include "util/fs/fs_calls.hpp"
#include "util/fs/unique_fd.hpp"

namespace pt {

std::vector<NamedEntry> snapshot_entries(const std::string& folder) {
  std::vector<NamedEntry> out;
  if (folder.find('\0') != std::string::npos) return out;
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return out;
  // Listed through the handle: the names and their facts come from one folder, even
  // when another has taken its path since it was opened.
  os_fs::DirReader reader(dir.get());
  FsDirEntry listed;
  while (reader.next(listed)) {
    std::string name(listed.name);
    if (auto facts = entry_facts_at(dir.get(), name.c_str()))
      out.push_back(NamedEntry{std::move(name), facts->id, facts->since});
  }
  return out;
}

bool still_entry(int dirfd, const NamedEntry& entry) {
  auto facts = entry_facts_at(dirfd, entry.name.c_str());
  return facts && facts->id == entry.identity && facts->since == entry.since;
}

}  // namespace pt
