#include "scanner/scan_index_parallel.hpp"

#include <algorithm>

#include "scanner/days_since.hpp"
#include "scanner/index_folder_queue.hpp"
#include "scanner/index_progress.hpp"
#include "scanner/scan_name_tests.hpp"
#include "scanner/skipped_paths.hpp"
#include "scanner/walk_position.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/saturating.hpp"

namespace pt {
namespace {

enum class Flow { kGoOn, kEndRoot, kStop };

// The folder sizes a large home holds, set aside at once rather than rehashed as they come.
constexpr std::size_t kFolderSizesRoom = 1 << 14;

// A developer folder whose entry is in the index while the workers still size it, with
// the sizes of the folders around it that its size is still to be added to.
struct SizeDue {
  std::size_t entry = 0;  // its place in the index
  IndexFolderPtr folder;
  std::vector<std::uint64_t*> sums;  // in the folder sizes, whose places never move
};

// A folder the join is inside, with the size of what it has received so far. Its size
// key is the folder's own path, taken when the join leaves it; a root's is given.
// Sizes add up in any order, so a developer folder's size is added when the join leaves
// its root, and the walk goes on meanwhile instead of waiting for each.
struct SizeFrame {
  IndexFolderPtr folder;
  std::string root_key;
  std::uint64_t total = 0;
  bool touched = false;
  std::vector<SizeDue> due;
};

struct Level {
  IndexFolderPtr folder;
  std::size_t next = 0;
};

// The walk-ordered side: takes each root and folder in walk order and only does what
// depends on that order — the cap, the progress events, the refusals shown, the sizes
// summed up the tree — in the order and with the tests of the sequential index.
class OrderedJoin {
 public:
  OrderedJoin(const ScanIndexInput& in, IndexFolderQueue& queue)
      : in_(in), queue_(queue), progress_(in) {
    // Room for one full root, so the index does not grow by copies (and page faults)
    // on this side, which every worker waits for; unused room costs no memory.
    index_.entries.reserve(std::min<std::uint64_t>(in.root_cap, kIndexRootCap));
    index_.directory_sizes.reserve(kFolderSizesRoom);
  }

  // `views` and `folders` hold each root's facts and job (null when it has none).
  void run(const std::vector<RootView>& views, std::vector<IndexFolderPtr>& folders) {
    for (std::size_t i = 0; i < in_.roots.size(); ++i) {
      root_ = i;
      root_count_ = 0;
      Flow f = walk_root(views[i], folders[i]);
      while (!frames_.empty()) leave_frame();
      if (f == Flow::kStop) {
        queue_.abandon(std::vector<IndexFolderPtr>(folders.begin() + static_cast<std::ptrdiff_t>(i),
                                                   folders.end()));
        return;
      }
    }
  }

  ScanIndex take_index() { return std::move(index_); }

 private:
  bool cancelled() const { return in_.cancel && in_.cancel->load(std::memory_order_relaxed); }

  // Ahead of an item that would be counted: a cancel stops the walk, a full root ends.
  Flow check_before_count() {
    if (cancelled()) return Flow::kStop;
    if (root_count_ >= in_.root_cap) {
      index_.truncated_roots.push_back(in_.roots[root_]);
      return Flow::kEndRoot;
    }
    return Flow::kGoOn;
  }

  void count(const std::string& path) {
    progress_.count(path);
    ++root_count_;
  }

  // A folder (or root) that could not be read or listed.
  Flow error_item(const std::string& path, int error) {
    if (is_path_excluded(in_.excluded_paths, path)) return Flow::kGoOn;
    if (Flow f = check_before_count(); f != Flow::kGoOn) return f;
    if (is_permission_error(error)) record_skipped_path(in_.diagnostics, path);
    return Flow::kGoOn;
  }

  Flow walk_root(const RootView& rv, IndexFolderPtr& folder) {
    const std::string& root = in_.roots[root_];
    if (!rv.facts.ok()) return error_item(root, rv.facts.error);
    if (is_path_excluded(in_.excluded_paths, root)) return drop(folder);
    if (Flow f = check_before_count(); f != Flow::kGoOn) return f;
    if (!in_.include_hidden && is_hidden_name(root)) return drop(folder);
    count(root);
    ScanIndexEntry e;
    e.path = root;
    e.is_file = rv.facts.is_file();
    e.is_dir = rv.facts.is_dir();
    e.days_ago = days_since_modified(rv.facts);
    if (e.is_dir && is_dev_dir_name(path_file_name(root))) {
      if (folder && folder->job == IndexFolder::Job::kMeasure) {
        e.size = developer_folder_size(folder);
      } else {
        e.size = path_size(root, kIndexDevDirCap);
      }
      add_to_map(root, e.size);
      index_.entries.push_back(std::move(e));
      return Flow::kGoOn;
    }
    if (e.is_file) e.size = rv.facts.size;
    index_.entries.push_back(std::move(e));
    if (!folder || folder->job != IndexFolder::Job::kList) return drop(folder);
    // The root's children name it without a trailing slash.
    std::string key = root;
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    return descend(std::move(folder), std::move(key));
  }

  // Waits for the workers to size it; over the cap, path_size's own count decides.
  std::uint64_t developer_folder_size(const IndexFolderPtr& folder) {
    queue_.take(folder);
    if (folder->size_over.load(std::memory_order_relaxed))
      return path_size(folder->path, folder->cap);
    return folder->measured;
  }

  Flow drop(IndexFolderPtr& folder) {
    if (folder) queue_.abandon({std::move(folder)});
    return Flow::kGoOn;
  }

  Flow descend(IndexFolderPtr root, std::string root_key) {
    std::vector<Level> stack;
    enter(stack, std::move(root), std::move(root_key));
    while (!stack.empty()) {
      Level& top = stack.back();
      IndexFolder& f = *top.folder;
      if (top.next < f.entries.size()) {
        IndexEntryDigest& d = f.entries[top.next++];
        IndexFolderPtr child;
        Flow flow = join_entry(f, d, child);
        if (flow != Flow::kGoOn) {
          abandon_rest(stack);
          return flow;
        }
        if (child) enter(stack, std::move(child), std::string());
        continue;
      }
      int error = f.open_error ? f.open_error : f.read_error;
      Flow flow = error ? error_item(f.path, error) : Flow::kGoOn;
      stack.pop_back();
      leave_frame();
      if (flow != Flow::kGoOn) {
        abandon_rest(stack);
        return flow;
      }
    }
    return Flow::kGoOn;
  }

  void enter(std::vector<Level>& stack, IndexFolderPtr folder, std::string root_key) {
    frames_.push_back(
        SizeFrame{root_key.empty() ? folder : nullptr, std::move(root_key), 0, false});
    queue_.take(folder);
    stack.push_back(Level{std::move(folder), 0});
  }

  // One entry of `folder`; `enter` is set to the folder the walk goes into next.
  Flow join_entry(const IndexFolder& folder, IndexEntryDigest& d, IndexFolderPtr& enter) {
    using Fate = IndexEntryDigest::Fate;
    if (d.fate == Fate::kExcluded) return Flow::kGoOn;
    if (Flow f = check_before_count(); f != Flow::kGoOn) return f;
    if (d.fate == Fate::kHidden) return Flow::kGoOn;
    ScanIndexEntry& e = d.entry;
    e.path = folder.entry_path(d);
    count(e.path);
    if (d.fate == Fate::kUnreadable) {
      if (d.permission_error) record_skipped_path(in_.diagnostics, e.path);
      enter = std::move(d.child);
      return Flow::kGoOn;
    }
    if (d.dev_dir && d.child) {
      // The workers share its sizing once the join has reached it.
      d.child->size_awaited.store(true, std::memory_order_relaxed);
      frames_.back().due.push_back(SizeDue{index_.entries.size(), std::move(d.child), {}});
    } else if (d.dev_dir) {
      add_to_map(e.path, e.size);
      add_to_parent(e.size);
    } else if (e.is_file) {
      add_to_parent(e.size);
    }
    index_.entries.push_back(std::move(e));
    enter = std::move(d.child);
    return Flow::kGoOn;
  }

  // The walk leaves these folders early: nothing below them is reached.
  void abandon_rest(std::vector<Level>& stack) {
    std::vector<IndexFolderPtr> drop;
    for (Level& l : stack)
      for (std::size_t j = l.next; j < l.folder->entries.size(); ++j)
        if (l.folder->entries[j].child) drop.push_back(std::move(l.folder->entries[j].child));
    queue_.abandon(std::move(drop));
  }

  void add_to_parent(std::uint64_t size) {
    if (frames_.empty()) return;
    frames_.back().total = saturating_add(frames_.back().total, size);
    frames_.back().touched = true;
  }

  // Folders that received nothing have no size key.
  void leave_frame() {
    SizeFrame f = std::move(frames_.back());
    frames_.pop_back();
    // A developer folder in it would have touched it.
    if (!f.touched && f.due.empty()) return;
    add_to_parent(f.total);
    // Nothing reads the folder's path once the join has left it.
    std::uint64_t& sum =
        add_to_map(f.folder ? std::move(f.folder->path) : std::move(f.root_key), f.total);
    for (SizeDue& d : f.due) d.sums.push_back(&sum);
    if (frames_.empty()) {
      for (SizeDue& d : f.due) settle(d);
    } else {
      std::vector<SizeDue>& up = frames_.back().due;
      up.insert(up.end(), std::make_move_iterator(f.due.begin()),
                std::make_move_iterator(f.due.end()));
    }
  }

  void settle(SizeDue& d) {
    ScanIndexEntry& e = index_.entries[d.entry];
    e.size = developer_folder_size(d.folder);
    add_to_map(e.path, e.size);
    for (std::uint64_t* sum : d.sums) *sum = saturating_add(*sum, e.size);
  }

  std::uint64_t& add_to_map(std::string key, std::uint64_t size) {
    auto [it, fresh] = index_.directory_sizes.try_emplace(std::move(key), size);
    if (!fresh) it->second = saturating_add(it->second, size);
    return it->second;
  }

  const ScanIndexInput& in_;
  IndexFolderQueue& queue_;
  ScanIndex index_;
  std::vector<SizeFrame> frames_;
  std::size_t root_ = 0;
  std::uint64_t root_count_ = 0;
  IndexProgress progress_;
};

}  // namespace

ScanIndex build_scan_index_parallel(const ScanIndexInput& input) {
  IndexRules rules{input.include_hidden, input.excluded_paths};
  WalkSpec spec;
  spec.plan = [&rules](const std::string& path, std::string_view name, bool is_root) {
    return index_dir_plan(rules, path, name, is_root);
  };
  std::vector<RootView> views;
  std::vector<IndexFolderPtr> folders;
  for (std::size_t i = 0; i < input.roots.size(); ++i) {
    views.push_back(view_root(spec, input.roots[i]));
    const RootView& rv = views.back();
    IndexFolderPtr f;
    std::string key = root_walk_position(static_cast<std::uint32_t>(i));
    if (rv.facts.ok() && rv.view.is_dir && rv.view.plan.kind == DirPlanKind::kDescend)
      f = make_list_folder(std::move(key), input.roots[i], nullptr);
    else if (rv.facts.ok() && rv.view.is_dir && rv.view.plan.kind == DirPlanKind::kMeasure)
      f = make_measure_folder(std::move(key), input.roots[i], rv.view.plan.cap);
    folders.push_back(std::move(f));
  }
  IndexFolderQueue queue(
      rules, {input.threads, input.lookahead, input.disk_wait, input.stats, input.start_thread});
  for (const IndexFolderPtr& f : folders)
    if (f) queue.add(f);
  OrderedJoin join(input, queue);
  join.run(views, folders);
  return join.take_index();
}

}  // namespace pt
