// The sequential reference walk and the pieces both walks share.
#include <dirent.h>
#include <sched.h>

#include <thread>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/tree_walk.hpp"

namespace pt {

std::string walk_child_path(const std::string& dir, std::string_view name) {
  std::string out;
  out.reserve(dir.size() + 1 + name.size());
  walk_child_path_into(out, dir, name);
  return out;
}

// `name` must not point into `out`, which is overwritten first. "/" and "etc" give "/etc"; an
// empty `dir` also gets a slash.
void walk_child_path_into(std::string& out, const std::string& dir, std::string_view name) {
  out = dir;
  if (out.empty() || out.back() != '/') out += '/';
  out += name;
}

EntryView view_entry(const WalkSpec& spec, const std::string& path, std::string_view name,
                     bool listed_dir, const WalkFacts& facts, bool is_root) {
  EntryView v;
  v.is_dir = listed_dir;
  if (!listed_dir) {
    // The plan callback is not asked about entries that are not directories; kSkip keeps them from
    // being entered or measured.
    v.plan.kind = DirPlanKind::kSkip;
    return v;
  }
  // Without a callback the default plan stands, which is to descend.
  if (spec.plan) v.plan = spec.plan(path, name, is_root);
  // A directory whose own facts cannot be read is entered like any other, so its
  // listing error is reported where it happens.
  if (v.plan.kind == DirPlanKind::kMeasure && !facts.ok()) v.plan = DirPlan{};
  return v;
}

RootView view_root(const WalkSpec& spec, const std::string& root) {
  RootView r;
  r.facts = walk_lstat(root);
  if (!r.facts.ok()) return r;
  // The link is followed only to learn whether it leads to a directory. The facts stay those of
  // the link itself, so the visitor sees a link that is entered.
  bool dir = r.facts.is_dir() || (r.facts.is_symlink() && walk_stat(root).is_dir());
  r.view = view_entry(spec, root, path_file_name(root), dir, r.facts, true);
  return r;
}

unsigned char root_listed_type(const WalkFacts& facts) {
  if (!facts.ok()) return DT_UNKNOWN;
  // IFTODT turns the file type bits of the mode into the DT_* value a directory listing would
  // give.
  return static_cast<unsigned char>(IFTODT(facts.mode));
}

WalkItem walk_entry_item(const std::string& path, std::size_t root_index, std::size_t depth,
                         const WalkFacts& facts, unsigned char listed_type, const EntryView& view) {
  WalkItem item;
  // The item borrows the caller's string, so a visitor that wants to keep the path must copy it.
  item.path = &path;
  item.root_index = root_index;
  item.depth = depth;
  item.facts = facts;
  item.listed_type = listed_type;
  item.will_descend = view.is_dir && view.plan.kind == DirPlanKind::kDescend;
  return item;
}

WalkItem walk_root_item(const std::string& root, std::size_t root_index, const RootView& view) {
  return walk_entry_item(root, root_index, 0, view.facts, root_listed_type(view.facts), view.view);
}

WalkItem walk_error_item(const std::string& path, std::size_t root_index, std::size_t depth,
                         int error) {
  // The facts and the listed type keep their defaults, so visitors should test is_error() before
  // reading them.
  WalkItem item;
  item.path = &path;
  item.root_index = root_index;
  item.depth = depth;
  item.error = error;
  return item;
}

// kContinue and kSkipChildren both map to kGoOn; whether to enter a directory is decided where the
// item was visited.
WalkFlow walk_flow_of(WalkAction action) {
  if (action == WalkAction::kStop) return WalkFlow::kStop;
  if (action == WalkAction::kEndRoot) return WalkFlow::kEndRoot;
  return WalkFlow::kGoOn;
}

bool WalkItem::listed_file() const {
  // The listed type wins over the facts when there is one, so a link listed as DT_LNK is not a
  // file.
  if (listed_type != DT_UNKNOWN) return listed_type == DT_REG;
  return facts.is_file();
}

unsigned default_walk_threads() {
  unsigned n = std::thread::hardware_concurrency();
#if defined(__linux__)
  // Only the CPUs this process may run on (taskset, a container's cpuset): more
  // threads than those only take turns.
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (::sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
    n = static_cast<unsigned>(CPU_COUNT(&allowed));
#endif
  // hardware_concurrency may answer 0 when the count is unknown. The result is between 1 and 16.
  if (n == 0) n = 4;
  return n > 16 ? 16 : n;
}

namespace {

// Sizes the directory on the visitor's own thread, and only when asked; each call to get() does
// the work again. It holds a reference to the path, so it must not outlive that string.
class InlineMeasure final : public WalkMeasure {
 public:
  InlineMeasure(const std::string& path, std::uint64_t cap) : path_(path), cap_(cap) {}
  std::uint64_t get() const override { return path_size(path_, cap_); }

 private:
  const std::string& path_;
  std::uint64_t cap_;
};

// Walks by recursion, one descend call per directory level. The flow value carries the visitor's
// decision back up: anything but kGoOn unwinds all levels at once.
struct SequentialWalk {
  const WalkSpec& spec;
  const WalkVisitor& visit;
  std::size_t root_index = 0;

  WalkFlow error_item(const std::string& dir, std::size_t depth, int error) {
    return walk_flow_of(visit(walk_error_item(dir, root_index, depth, error)));
  }

  // Lists `dir` (depth `depth`) and visits its contents.
  WalkFlow descend(const std::string& dir, std::size_t depth, bool is_root,
                   const WalkFacts* expect) {
    // The whole listing is read before its first entry is visited, and it stays in memory while
    // the subdirectories are walked.
    DirListing listing = list_directory(dir, is_root, expect);
    if (listing.open_error) return error_item(dir, depth + 1, listing.open_error);
    for (const ListedEntry& e : listing.entries) {
      std::string path = walk_child_path(dir, e.name);
      EntryView v = view_entry(spec, path, e.name, listed_as_directory(e), e.facts, false);
      InlineMeasure measure(path, v.plan.cap);
      WalkItem item = walk_entry_item(path, root_index, depth + 1, e.facts, e.d_type, v);
      // The measurer is a local of this iteration, so the visitor may use it only during the call.
      if (v.is_dir && v.plan.kind == DirPlanKind::kMeasure) item.measurer = &measure;
      WalkAction a = visit(item);
      if (a == WalkAction::kStop) return WalkFlow::kStop;
      if (a == WalkAction::kEndRoot) return WalkFlow::kEndRoot;
      // kSkipChildren matches none of these tests, so the loop moves on to the next sibling.
      if (a == WalkAction::kContinue && item.will_descend) {
        WalkFlow f = descend(path, depth + 1, false, &e.facts);
        if (f != WalkFlow::kGoOn) return f;
      }
    }
    // A read that failed midway is reported after the entries it did deliver, so the visitor gets
    // those first.
    if (listing.read_error) return error_item(dir, depth + 1, listing.read_error);
    return WalkFlow::kGoOn;
  }

  WalkFlow root(const std::string& root) {
    RootView rv = view_root(spec, root);
    // An unreadable root yields a single error item at depth 0, and the walk goes on to the next
    // root unless the visitor stops it.
    if (!rv.facts.ok()) return error_item(root, 0, rv.facts.error);
    InlineMeasure measure(root, rv.view.plan.cap);
    WalkItem item = walk_root_item(root, root_index, rv);
    if (rv.view.is_dir && rv.view.plan.kind == DirPlanKind::kMeasure) item.measurer = &measure;
    WalkAction a = visit(item);
    if (a == WalkAction::kStop) return WalkFlow::kStop;
    // At a root, kEndRoot and kSkipChildren come to the same: nothing below it is visited and the
    // next root follows.
    if (a != WalkAction::kContinue || !item.will_descend) return WalkFlow::kGoOn;
    return descend(root, 0, true, nullptr);
  }
};

}  // namespace

void walk_tree_sequential(const WalkSpec& spec, const WalkVisitor& visit) {
  SequentialWalk w{spec, visit};
  for (std::size_t i = 0; i < spec.roots.size(); ++i) {
    // One walker serves all roots, so the index must be set before each one; the items take their
    // root_index from it.
    w.root_index = i;
    // Only kStop ends the loop; kEndRoot has done its work once root() returns.
    if (w.root(spec.roots[i]) == WalkFlow::kStop) return;
  }
}

}  // namespace pt
