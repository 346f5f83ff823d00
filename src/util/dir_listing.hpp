#pragma once
// One directory read in one go: every name in the order the file system lists it,
// each with the facts of the entry itself (links not followed). The walks are built
// on this, so a directory is opened, read and stat-ed exactly once.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

struct WalkFacts {
  int error = 0;  // errno of the failed read; 0 when the facts below are valid
  std::uint32_t mode = 0;
  std::uint64_t size = 0;
  std::int64_t mtime_sec = 0;
  std::uint32_t mtime_nsec = 0;
  bool has_mtime = false;
  std::uint64_t dev = 0;
  std::uint64_t ino = 0;

  bool ok() const { return error == 0; }
  bool is_dir() const;
  bool is_file() const;
  bool is_symlink() const;
};

struct ListedEntry {
  std::string name;
  unsigned char d_type = 0;  // DT_* as listed; DT_UNKNOWN when the file system gives none
  WalkFacts facts;
};

struct DirListing {
  int open_error = 0;  // the directory could not be opened: nothing was listed
  int read_error = 0;  // reading stopped early: `entries` holds what came before
  std::vector<ListedEntry> entries;
};

// Facts of the path itself (lstat), or following a final link (stat).
WalkFacts walk_lstat(const std::string& path);
WalkFacts walk_stat(const std::string& path);

// Opens and lists a directory. The start of a walk is opened following a link at the
// path itself; every other directory is opened with O_NOFOLLOW and, when `expected`
// carries the device and inode its parent listed, must be that same directory (a
// component swapped for a link in between is refused with ENOENT).
DirListing list_directory(const std::string& path, bool follow_link, const WalkFacts* expected);

// One name as the directory is read, valid only during the call that is given it; its
// facts are read (links not followed, relative to the open directory) only when asked.
class ListedName {
 public:
  ListedName(int dirfd, std::string_view name, unsigned char d_type)
      : dirfd_(dirfd), name_(name), d_type_(d_type) {}
  std::string_view name() const { return name_; }
  unsigned char d_type() const { return d_type_; }
  WalkFacts facts() const;

 private:
  int dirfd_;
  std::string_view name_;  // ended by a NUL: the listing's own text
  unsigned char d_type_;
};

struct DirReadErrors {
  int open_error = 0;
  int read_error = 0;
};

// list_directory without keeping the names: opens the directory with the same checks
// and hands each name, in listing order, to `each`, which reads the facts it needs.
DirReadErrors read_directory(const std::string& path, bool follow_link, const WalkFacts* expected,
                             const std::function<void(const ListedName&)>& each);

// The walker's own view of whether an entry is a directory: the listed type, or the
// entry's facts when the file system gave no type.
bool listed_as_directory(const ListedEntry& entry);

// True for EPERM and EACCES: the refusals the scan reports to the user.
bool is_permission_error(int error_number);

}  // namespace pt
