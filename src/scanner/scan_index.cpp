#include "scanner/scan_index.hpp"

#include <optional>

#include "scanner/days_since.hpp"
#include "scanner/index_folder.hpp"
#include "scanner/index_progress.hpp"
#include "scanner/scan_index_parallel.hpp"
#include "scanner/scan_name_tests.hpp"
#include "scanner/skipped_paths.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Directory sizes are summed on the way back up: one frame per folder being walked,
// added to the map (and to its parent) once when the walk leaves it. That gives the
// same map as adding every file to each of its ancestors.
struct SizeFrame {
  std::size_t depth = 0;
  std::string key;
  std::uint64_t total = 0;
  bool touched = false;
};

class IndexBuilder {
 public:
  explicit IndexBuilder(const ScanIndexInput& in) : in_(in), progress_(in) {}

  DirPlan plan(const std::string& path, std::string_view name, bool is_root) const {
    return index_dir_plan(IndexRules{in_.include_hidden, in_.excluded_paths}, path, name, is_root);
  }

  WalkAction visit(const WalkItem& item) {
    const std::string& path = *item.path;
    if (!current_root_ || *current_root_ != item.root_index) start_root(item.root_index);
    if (is_path_excluded(in_.excluded_paths, path)) return WalkAction::kSkipChildren;
    if (in_.cancel && in_.cancel->load(std::memory_order_relaxed)) return WalkAction::kStop;
    if (root_count_ >= in_.root_cap) {
      index_.truncated_roots.push_back(in_.roots[item.root_index]);
      return WalkAction::kEndRoot;
    }
    if (item.is_error()) {
      if (is_permission_error(item.error)) record_skipped_path(in_.diagnostics, path);
      return WalkAction::kContinue;
    }
    if (!in_.include_hidden && hidden(path, item.depth)) return WalkAction::kSkipChildren;
    progress_.count(path);
    ++root_count_;
    leave_frames(item.depth);
    const WalkFacts& f = item.facts;
    if (!f.ok()) {
      if (is_permission_error(f.error)) record_skipped_path(in_.diagnostics, path);
      // Not indexed; a folder the listing marked as one is still entered.
      enter_if_descending(item, path);
      return WalkAction::kContinue;
    }
    ScanIndexEntry e;
    e.path = path;
    e.is_file = f.is_file();
    e.is_dir = f.is_dir();
    WalkAction action = WalkAction::kContinue;
    if (e.is_dir && dev_dir(path, item.depth)) {
      e.size = item.measurable() ? item.measure() : path_size(path, kIndexDevDirCap);
      add_to_map(path, e.size);
      add_to_parent(e.size);
      action = WalkAction::kSkipChildren;
    } else if (e.is_file) {
      e.size = f.size;
      add_to_parent(e.size);
    }
    e.days_ago = days_since_modified(f);
    index_.entries.push_back(std::move(e));
    if (action == WalkAction::kContinue) enter_if_descending(item, path);
    return action;
  }

  ScanIndex finish() {
    leave_frames(0);
    return std::move(index_);
  }

 private:
  // Below a root the walk joins each name to its folder with one "/", so the name is
  // the text after the last one.
  static std::string_view child_name(const std::string& path) {
    return std::string_view(path).substr(path.rfind('/') + 1);
  }

  static bool hidden(const std::string& path, std::size_t depth) {
    return depth == 0 ? is_hidden_name(path) : is_hidden_child_name(child_name(path));
  }

  // The developer folder names are ASCII, so they need no UTF-8 check.
  static bool dev_dir(const std::string& path, std::size_t depth) {
    return depth == 0 ? is_dev_dir_name(path_file_name(path)) : is_dev_dir_name(child_name(path));
  }

  void start_root(std::size_t index) {
    leave_frames(0);
    current_root_ = index;
    root_count_ = 0;
  }

  void enter_if_descending(const WalkItem& item, const std::string& path) {
    if (!item.will_descend) return;
    std::string key = path;
    // The root's children name it without a trailing slash.
    if (item.depth == 0)
      while (key.size() > 1 && key.back() == '/') key.pop_back();
    frames_.push_back(SizeFrame{item.depth, std::move(key), 0, false});
  }

  void add_to_map(const std::string& key, std::uint64_t size) {
    auto& slot = index_.directory_sizes[key];
    slot = saturating_add(slot, size);
  }

  void add_to_parent(std::uint64_t size) {
    if (frames_.empty()) return;
    frames_.back().total = saturating_add(frames_.back().total, size);
    frames_.back().touched = true;
  }

  // Leaves every folder at `depth` or deeper: the walk has moved past its contents.
  void leave_frames(std::size_t depth) {
    while (!frames_.empty() && frames_.back().depth >= depth) {
      SizeFrame f = std::move(frames_.back());
      frames_.pop_back();
      if (!f.touched) continue;
      add_to_map(f.key, f.total);
      add_to_parent(f.total);
    }
  }

  const ScanIndexInput& in_;
  ScanIndex index_;
  std::vector<SizeFrame> frames_;
  std::optional<std::size_t> current_root_;
  std::uint64_t root_count_ = 0;
  IndexProgress progress_;
};

}  // namespace

ScanIndex build_scan_index(const ScanIndexInput& input) {
  if (input.threads != 0) {
    ScanIndex index = build_scan_index_parallel(input);
    report_category_progress(input.progress, "filesystem", input.counters.files,
                             input.counters.bytes, std::nullopt, 0.10f);
    return index;
  }
  IndexBuilder builder(input);
  if (!input.roots.empty()) {
    WalkSpec spec;
    spec.roots = input.roots;
    spec.plan = [&builder](const std::string& path, std::string_view name, bool is_root) {
      return builder.plan(path, name, is_root);
    };
    WalkVisitor visit = [&builder](const WalkItem& item) { return builder.visit(item); };
    walk_tree_sequential(spec, visit);
  }
  ScanIndex index = builder.finish();
  report_category_progress(input.progress, "filesystem", input.counters.files, input.counters.bytes,
                           std::nullopt, 0.10f);
  return index;
}

ScanIndex build_scan_index(ScanContext& context) {
  ScanIndexInput input{
      context.roots,       context.include_hidden, context.exclusions.excluded_paths,
      context.progress,    context.cancel.get(),   context.counters,
      context.diagnostics, context.walk_threads};
  return build_scan_index(input);
}

}  // namespace pt
