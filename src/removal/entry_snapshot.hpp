#pragma once
// The entries of a folder as they were at one moment, by name and identity, with what
// each held, so that a later removal acts on exactly those, as they were, and leaves
// what arrived or changed since.
#include <cstdint>
#include <string>
#include <vector>

#include "util/fs/file_identity.hpp"

namespace pt {

// What an entry holds over its whole tree (links not followed, no other device
// entered): the bytes of its regular files, the objects in it, and the latest status
// change among them. Adding, removing, renaming or writing anything inside moves at
// least one of these.
struct EntryContent {
  std::uint64_t bytes = 0;
  std::uint64_t objects = 0;
  FileTime latest_change;
  bool whole = false;  // every object was looked at: none unreadable, the budget held
  bool operator==(const EntryContent&) const = default;
};

struct NamedEntry {
  std::string name;
  FileIdentity identity;
  FileTime since;  // EntryFacts::since
  EntryContent content;
  bool operator==(const NamedEntry&) const = default;
};

// Objects looked at for the contents of one snapshot, a little more than ten times a
// planned folder's cap: past it, the entries left have no whole content.
inline constexpr std::uint64_t kSnapshotContentBudget = 2'000'000;

// Levels of folders below an entry that its content is looked through: each holds a
// folder open and a frame of the walk, so a deeper tree has no whole content.
inline constexpr int kContentDepth = 256;

// The folder's entries, not following links (nor one at the folder's own name); empty
// when it cannot be read.
std::vector<NamedEntry> snapshot_entries(const std::string& folder,
                                         std::uint64_t content_budget = kSnapshotContentBudget);

// The entry `name` of the open folder `dirfd` is still the object in `entry`.
bool still_entry(int dirfd, const NamedEntry& entry);

// What the entry `name` of the open folder `dirfd` holds now, looking at no more than
// `budget` objects (lowered by those looked at).
EntryContent entry_content_at(int dirfd, const std::string& name, std::uint64_t& budget);

// The entry still holds what it held in `entry`, which was seen whole.
bool same_content(int dirfd, const NamedEntry& entry);

}  // namespace pt
