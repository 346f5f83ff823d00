#pragma once
// The scan's tree walk: roots in order, each root depth-first, a directory before its
// contents, entries in the order the file system lists them. Links inside the tree are
// never followed (a root that is itself a link is followed, its own entry read with
// lstat). Every directory is listed once.
//
// Two implementations give the same items in the same order on a tree that does not
// change meanwhile: `walk_tree_sequential` (the reference) and `walk_tree_parallel`,
// where worker threads list directories ahead of the visitor (work stealing over
// subtrees) and size the directories the plan marks for measuring.
//
// The walk has no cap of its own: the visitor caps it (every caller must), by answering
// EndRoot or Stop.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "util/dir_listing.hpp"

namespace pt {

// What may happen below a directory. Decided from the path and name alone, so the
// workers of the parallel walk can apply it ahead of the visitor; it must be safe to
// call from several threads at once.
enum class DirPlanKind {
  kDescend,  // list the contents (when the visitor answers Continue)
  kSkip,     // never look inside
  kMeasure,  // never look inside; offer path_size(path, cap) through WalkItem::measure()
};

struct DirPlan {
  DirPlanKind kind = DirPlanKind::kDescend;
  std::uint64_t cap = 0;
};

using DirPlanFn =
    std::function<DirPlan(const std::string& path, std::string_view name, bool is_root)>;

enum class WalkAction {
  kContinue,      // go on, entering this item when it is a directory to descend
  kSkipChildren,  // go on without entering this item
  kEndRoot,       // end this root's walk; the next root follows
  kStop,          // end the whole walk
};

class WalkMeasure {
 public:
  virtual ~WalkMeasure() = default;
  virtual std::uint64_t get() const = 0;
};

struct WalkItem {
  const std::string* path = nullptr;  // the entry (or, for an error item, the directory)
  std::size_t root_index = 0;
  std::size_t depth = 0;          // 0 for a root; an error item is one deeper than its directory
  int error = 0;                  // non-zero: an error item (a directory that could not be read)
  WalkFacts facts;                // the entry's own facts; facts.error set when unreadable
  unsigned char listed_type = 0;  // DT_* as listed (a root's from its own facts)
  bool will_descend = false;      // a directory the walk enters when the visitor continues
  const WalkMeasure* measurer = nullptr;

  bool is_error() const { return error != 0; }
  bool measurable() const { return measurer != nullptr; }
  // A regular file as the listing saw it (its facts when the listing gave no type).
  bool listed_file() const;
  // The size of a directory planned kMeasure (0 for anything else).
  std::uint64_t measure() const { return measurer ? measurer->get() : 0; }
};

using WalkVisitor = std::function<WalkAction(const WalkItem&)>;

struct WalkSpec {
  std::vector<std::string> roots;
  DirPlanFn plan;  // empty: descend everywhere
};

void walk_tree_sequential(const WalkSpec& spec, const WalkVisitor& visit);
// `threads` workers list ahead of the visitor, which runs on the calling thread.
// `lookahead` bounds the entries listed ahead and not yet visited.
void walk_tree_parallel(const WalkSpec& spec, const WalkVisitor& visit, unsigned threads,
                        std::size_t lookahead = 200000);

// How an entry looks to the walk: its path, whether the walk sees a directory, and
// the plan below it. Shared by both implementations so they decide alike.
struct EntryView {
  bool is_dir = false;
  DirPlan plan;
};
EntryView view_entry(const WalkSpec& spec, const std::string& path, std::string_view name,
                     bool listed_dir, const WalkFacts& facts, bool is_root);
// Root joined with a name below it, without doubling a slash.
std::string walk_child_path(const std::string& dir, std::string_view name);
// The same into `out`, whose buffer is reused.
void walk_child_path_into(std::string& out, const std::string& dir, std::string_view name);
// The facts and the walk's view of a root (lstat; a link to a directory is entered).
struct RootView {
  WalkFacts facts;
  EntryView view;
};
RootView view_root(const WalkSpec& spec, const std::string& root);
unsigned char root_listed_type(const WalkFacts& facts);
// The item the visitor sees for an entry at `depth` (a root is depth 0); the walk adds
// the measurer, since each walk sizes directories in its own way.
WalkItem walk_entry_item(const std::string& path, std::size_t root_index, std::size_t depth,
                         const WalkFacts& facts, unsigned char listed_type, const EntryView& view);
WalkItem walk_root_item(const std::string& root, std::size_t root_index, const RootView& view);
// The item for a directory that could not be listed, or a root that could not be read.
WalkItem walk_error_item(const std::string& path, std::size_t root_index, std::size_t depth,
                         int error);
// How a walk goes on after a visit or a subtree.
enum class WalkFlow { kGoOn, kEndRoot, kStop };
WalkFlow walk_flow_of(WalkAction action);

// Threads the scan uses for its walks: the CPUs this process may run on, at most 16.
unsigned default_walk_threads();

}  // namespace pt
