#pragma once
// One folder of the parallel index walk: the job a worker does on it and what comes of
// it. A worker lists the folder and turns every entry into what the index will hold
// (its path, facts, size and the name tests' verdict) without knowing where the walk
// stands; only the count against the cap is left to the walk-ordered side.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_index.hpp"
#include "util/dir_listing.hpp"
#include "util/tree_walk.hpp"

namespace pt {

struct IndexFolder;
using IndexFolderPtr = std::shared_ptr<IndexFolder>;

// What the index makes of one listed entry.
struct IndexEntryDigest {
  enum class Fate : std::uint8_t {
    kExcluded,    // left out before anything else, never counted
    kHidden,      // left out after the cap check, never counted
    kUnreadable,  // counted, not indexed (its facts could not be read)
    kIndexed,     // counted and indexed
  };
  Fate fate = Fate::kIndexed;
  bool permission_error = false;  // kUnreadable: refused, so the scan reports it
  bool dev_dir = false;           // kIndexed: a developer folder, sized as a whole
  // The entry's name in its folder's `names`. The walk-ordered side makes the path:
  // one allocation per entry on one thread, rather than on every worker at once.
  std::uint32_t name_at = 0;
  std::uint32_t name_size = 0;
  ScanIndexEntry entry;  // kIndexed: all but the path
  IndexFolderPtr child;  // a folder to enter, or the developer folder to size
};

// The rules a worker applies, fixed for the whole walk.
struct IndexRules {
  bool include_hidden = false;
  const std::vector<std::string>& excluded_paths;
};

struct IndexFolder : std::enable_shared_from_this<IndexFolder> {
  // kMeasure sizes a developer folder: each of its subfolders becomes a kSize job that
  // sizes a whole subtree, handing deeper folders to other workers while the ordered
  // side or idle workers wait, so one large folder is sized by all the workers.
  enum class Job : std::uint8_t { kList, kMeasure, kSize };
  enum State : std::uint8_t { kIdle, kWorking, kDone };

  Job job = Job::kList;
  std::string key;  // walk position (walk_position.hpp)
  std::string path;
  bool is_root = false;
  bool has_expect = false;
  WalkFacts expect;  // the facts the parent listed, checked when the folder is opened
  std::uint64_t cap = 0;

  // Changed only under the queue's lock; read without it once kDone.
  std::atomic<std::uint8_t> state{kIdle};
  bool abandoned = false;
  bool counted_ahead = false;  // its entries count against the look-ahead

  // Written before the state becomes kDone.
  int open_error = 0;
  int read_error = 0;
  std::vector<IndexEntryDigest> entries;
  std::string names;  // every entry's name, one after another

  // The path of a listed entry.
  std::string entry_path(const IndexEntryDigest& d) const;

  // kMeasure: the developer folder's totals, added to by every job below it. It is done
  // when the last of them is; over the cap, its size is path_size's own.
  std::atomic<std::uint64_t> size_sum{0};
  std::atomic<std::uint64_t> size_seen{0};
  std::atomic<bool> size_over{false};     // also set to stop the work of an abandoned folder
  std::atomic<bool> size_awaited{false};  // the ordered side has reached it
  std::size_t size_open = 1;              // its jobs not yet finished, under the queue's lock
  std::uint64_t measured = 0;
  // kSize: the developer folder it counts for.
  IndexFolderPtr measure_root;
};

// Where a sizing job hands subfolders to other workers.
class SizingShare {
 public:
  virtual ~SizingShare() = default;
  // Whether to hand out subfolders of the developer folder `root`: the ordered side
  // waits for it, or workers wait for work nobody has handed out yet.
  virtual bool wanted(const IndexFolder& root) const = 0;
  // Queues a kSize job; its developer folder is not done before the job is.
  virtual void give(IndexFolderPtr job) = 0;
};

// Whether the walk lists a folder, leaves it out, or sizes it as a developer folder:
// the same for the sequential and the parallel index.
DirPlan index_dir_plan(const IndexRules& rules, const std::string& path, std::string_view name,
                       bool is_root);

// A folder to list at `path` (the root of a walk when `expect` is null).
IndexFolderPtr make_list_folder(std::string key, std::string path, const WalkFacts* expect);
// A developer folder to size, up to `cap` entries.
IndexFolderPtr make_measure_folder(std::string key, std::string path, std::uint64_t cap);

// What a worker reuses from job to job, so a folder's digests and names take one block
// each, of exactly their size.
struct IndexScratch {
  std::vector<IndexEntryDigest> digests;
  std::string names;
  std::string path;
};

// Does the folder's job: lists and digests it, or sizes it.
void perform_index_folder(IndexFolder& folder, const IndexRules& rules, SizingShare& share,
                          IndexScratch& scratch);

}  // namespace pt
