#pragma once
// What a removal compares before it acts: which object (device and inode), what kind
// it is, and which mount it sits on, read without following a link.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "util/result.hpp"

namespace pt {

struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A moment as the file system keeps it.
struct FileTime {
  std::int64_t sec = 0;
  std::uint32_t nsec = 0;
  friend bool operator==(const FileTime&, const FileTime&) = default;
};

struct EntryFacts {
  FileIdentity id;
  // The object's birth time where the file system keeps one, else its last status
  // change: a later object that reuses a freed inode number differs here.
  FileTime since;
  mode_t mode = 0;
  uid_t owner = 0;
  // The mount the entry belongs to, where the system tells it (Linux statx); a bind
  // mount of the same file system keeps the device number, so the device alone is
  // not enough to stay on one mount.
  std::uint64_t mount_id = 0;
  bool has_mount_id = false;

  bool is_dir() const;
  bool is_link() const;
  bool is_regular() const;
};

// True when `b` lies on another device or mount than `a`.
bool crosses_mount(const EntryFacts& a, const EntryFacts& b);

// Facts of `name` inside the folder `dirfd`, not following a link at `name`.
// Errors carry errno.
std::expected<EntryFacts, int> entry_facts_at(int dirfd, const char* name);
// Facts of an open descriptor (one opened only to search a folder included).
std::expected<EntryFacts, int> fd_facts(int fd);
// lstat / stat of a path.
std::expected<EntryFacts, int> lstat_facts(const std::string& path);
std::expected<EntryFacts, int> stat_facts(const std::string& path);

}  // namespace pt
