#include "removal/entry_snapshot.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

#include "util/fs/fs_calls.hpp"
#include "util/fs/unique_fd.hpp"
#include "util/saturating.hpp"

namespace pt {
namespace {

// Counts the object `name` in `dirfd` into `into`, and what lies below it when it is
// a folder on `dev` at most kContentDepth levels below the entry (at `depth`). False
// once something could not be looked at.
bool add_content(int dirfd, const char* name, std::uint64_t dev, int depth, std::uint64_t& budget,
                 EntryContent& into) {
  if (budget == 0) return false;
  --budget;
  FsStat st;
  if (os_fs::stat_at(dirfd, name, false, kFsChanged, st) != 0) return false;
  ++into.objects;
  FileTime changed{st.changed.sec, st.changed.nsec};
  if (changed.sec > into.latest_change.sec ||
      (changed.sec == into.latest_change.sec && changed.nsec > into.latest_change.nsec))
    into.latest_change = changed;
  if (S_ISREG(st.mode)) into.bytes = saturating_add(into.bytes, st.size);
  if (!S_ISDIR(st.mode) || st.dev != dev) return true;
  if (depth > kContentDepth) return false;
  UniqueFd dir(::openat(dirfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!dir.valid()) return false;
  os_fs::DirReader reader(dir.get());
  FsDirEntry listed;
  while (reader.next(listed)) {
    std::string child(listed.name);
    if (!add_content(dir.get(), child.c_str(), dev, depth + 1, budget, into)) return false;
  }
  return reader.error() == 0;
}

}  // namespace

std::vector<NamedEntry> snapshot_entries(const std::string& folder, std::uint64_t content_budget) {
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
      out.push_back(NamedEntry{std::move(name), facts->id, facts->since, {}});
  }
  for (NamedEntry& entry : out)
    entry.content = entry_content_at(dir.get(), entry.name, content_budget);
  return out;
}

bool still_entry(int dirfd, const NamedEntry& entry) {
  auto facts = entry_facts_at(dirfd, entry.name.c_str());
  return facts && facts->id == entry.identity && facts->since == entry.since;
}

EntryContent entry_content_at(int dirfd, const std::string& name, std::uint64_t& budget) {
  EntryContent content;
  FsStat top;
  if (os_fs::stat_at(dirfd, name.c_str(), false, 0, top) != 0) return content;
  content.whole = add_content(dirfd, name.c_str(), top.dev, 0, budget, content);
  return content;
}

bool same_content(int dirfd, const NamedEntry& entry) {
  if (!entry.content.whole) return false;
  // The planned count bounds the look: content that grew past it has changed anyway.
  std::uint64_t budget = entry.content.objects + 1;
  return entry_content_at(dirfd, entry.name, budget) == entry.content;
}

}  // namespace pt
