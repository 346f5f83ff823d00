// The parallel walk. The visitor runs on the calling thread in exactly the order of the
// sequential walk; worker threads list the directories it is going to enter (and size
// the directories planned for measuring) ahead of it.
//
// Pending work is one queue ordered by walk position (root index, then the index of
// each entry on the way down), and workers always take the earliest subtree. So the
// work done ahead is the part of the tree the visitor reaches next: when a root is cut
// at its cap, little listing is wasted. `lookahead` bounds the entries listed and not
// yet visited; when the visitor needs a directory nobody has started, it lists it
// itself, so it never waits on a worker that is not already busy with that directory.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "util/app_paths.hpp"
#include "util/path_size_parallel.hpp"
#include "util/tree_walk.hpp"

namespace pt {
namespace {

constexpr unsigned kMeasureThreads = 4;

struct Node;
using NodePtr = std::shared_ptr<Node>;

struct Node {
  enum class Kind { kList, kMeasure };
  Kind kind = Kind::kList;
  std::vector<std::uint32_t> key;  // walk position
  std::string path;
  bool is_root = false;
  bool has_expect = false;
  WalkFacts expect;
  std::uint64_t cap = 0;

  // Guarded by ParallelWalk::mutex_.
  enum class State { kIdle, kWorking, kDone } state = State::kIdle;
  bool abandoned = false;
  bool by_worker = false;
  bool taken = false;

  // Written before the state becomes kDone; read by the visitor's thread afterwards.
  DirListing listing;
  std::vector<std::string> paths;
  std::vector<EntryView> views;
  std::vector<NodePtr> children;
  std::uint64_t measured = 0;
};

struct KeyLess {
  bool operator()(const NodePtr& a, const NodePtr& b) const { return a->key < b->key; }
};

class ParallelWalk {
 public:
  ParallelWalk(const WalkSpec& spec, const WalkVisitor& visit, unsigned threads,
               std::size_t lookahead)
      : spec_(spec), visit_(visit), threads_(threads), lookahead_(lookahead ? lookahead : 1) {}

  void run() {
    std::vector<RootView> views;
    std::vector<NodePtr> roots;
    for (std::size_t i = 0; i < spec_.roots.size(); ++i) {
      views.push_back(view_root(spec_, spec_.roots[i]));
      const RootView& rv = views.back();
      NodePtr n;
      if (rv.facts.ok() && rv.view.is_dir && rv.view.plan.kind != DirPlanKind::kSkip) {
        n = std::make_shared<Node>();
        n->kind =
            rv.view.plan.kind == DirPlanKind::kMeasure ? Node::Kind::kMeasure : Node::Kind::kList;
        n->key = {static_cast<std::uint32_t>(i)};
        n->path = spec_.roots[i];
        n->is_root = true;
        n->cap = rv.view.plan.cap;
        pending_.insert(n);
      }
      roots.push_back(std::move(n));
    }
    std::vector<std::jthread> workers;
    // Declared after the workers, so it tells them to end (also when the visitor
    // throws) before they are joined.
    struct StopWorkers {
      ParallelWalk& walk;
      ~StopWorkers() {
        {
          std::lock_guard lock(walk.mutex_);
          walk.stopping_ = true;
        }
        walk.work_cv_.notify_all();
      }
    } stop_workers{*this};
    for (unsigned t = 0; t < threads_; ++t) workers.emplace_back([this] { work(); });
    for (std::size_t i = 0; i < spec_.roots.size(); ++i) {
      root_index_ = i;
      if (walk_root(spec_.roots[i], views[i], roots[i]) == WalkFlow::kStop) break;
    }
  }

 private:
  class NodeMeasure final : public WalkMeasure {
   public:
    NodeMeasure(ParallelWalk& walk, const NodePtr& node) : walk_(walk), node_(node) {}
    std::uint64_t get() const override {
      walk_.take(node_);
      return node_->measured;
    }

   private:
    ParallelWalk& walk_;
    const NodePtr& node_;
  };

  // --- workers -------------------------------------------------------------------

  void work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (stopping_) return;
      if (outstanding_ < lookahead_ && !pending_.empty()) {
        NodePtr n = *pending_.begin();
        pending_.erase(pending_.begin());
        n->state = Node::State::kWorking;
        n->by_worker = true;
        lock.unlock();
        perform(n);
        lock.lock();
        continue;
      }
      work_cv_.wait(lock);
    }
  }

  // Lists or measures a claimed node, then publishes the result.
  void perform(const NodePtr& n) {
    if (n->kind == Node::Kind::kMeasure) {
      // A few helpers, so one large folder does not hold the walk up at its end.
      n->measured = path_size_parallel(n->path, n->cap, kMeasureThreads);
    } else {
      n->listing = list_directory(n->path, n->is_root, n->has_expect ? &n->expect : nullptr);
      expand(*n);
    }
    bool queued = false;
    {
      std::lock_guard lock(mutex_);
      n->state = Node::State::kDone;
      if (!n->abandoned && n->kind == Node::Kind::kList) {
        if (n->by_worker) outstanding_ += n->listing.entries.size();
        for (const NodePtr& c : n->children)
          if (c) {
            pending_.insert(c);
            queued = true;
          }
      }
    }
    done_cv_.notify_all();
    if (queued) work_cv_.notify_all();
  }

  void expand(Node& n) {
    const auto& entries = n.listing.entries;
    n.paths.reserve(entries.size());
    n.views.reserve(entries.size());
    n.children.resize(entries.size());
    for (std::size_t j = 0; j < entries.size(); ++j) {
      const ListedEntry& e = entries[j];
      n.paths.push_back(walk_child_path(n.path, e.name));
      n.views.push_back(
          view_entry(spec_, n.paths.back(), e.name, listed_as_directory(e), e.facts, false));
      const EntryView& v = n.views.back();
      if (!v.is_dir || v.plan.kind == DirPlanKind::kSkip) continue;
      auto c = std::make_shared<Node>();
      c->kind = v.plan.kind == DirPlanKind::kMeasure ? Node::Kind::kMeasure : Node::Kind::kList;
      c->key = n.key;
      c->key.push_back(static_cast<std::uint32_t>(j));
      c->path = n.paths.back();
      c->has_expect = true;
      c->expect = e.facts;
      c->cap = v.plan.cap;
      n.children[j] = std::move(c);
    }
  }

  // --- the visitor's side ----------------------------------------------------------

  // Waits for the node's result, producing it here when nobody has started it.
  void take(const NodePtr& n) {
    std::unique_lock lock(mutex_);
    if (n->state == Node::State::kIdle) {
      pending_.erase(n);
      n->state = Node::State::kWorking;
      n->by_worker = false;
      lock.unlock();
      perform(n);
      lock.lock();
    }
    done_cv_.wait(lock, [&] { return n->state == Node::State::kDone; });
    if (!n->taken) {
      n->taken = true;
      if (n->by_worker && n->kind == Node::Kind::kList) release(n->listing.entries.size());
    }
  }

  // Called with the lock held.
  void release(std::size_t entries) {
    bool was_full = outstanding_ >= lookahead_;
    outstanding_ -= entries;
    if (was_full && outstanding_ < lookahead_) work_cv_.notify_all();
  }

  // The visitor will not enter these subtrees: drop their pending work.
  void abandon(std::vector<NodePtr> nodes) {
    std::lock_guard lock(mutex_);
    while (!nodes.empty()) {
      NodePtr n = std::move(nodes.back());
      nodes.pop_back();
      if (!n || n->abandoned) continue;
      n->abandoned = true;
      if (n->state == Node::State::kIdle) {
        pending_.erase(n);
      } else if (n->state == Node::State::kDone && n->kind == Node::Kind::kList) {
        if (!n->taken) {
          n->taken = true;
          if (n->by_worker) release(n->listing.entries.size());
        }
        for (const NodePtr& c : n->children)
          if (c) nodes.push_back(c);
      }
      // A node being worked on sees the flag when it is done and queues nothing.
    }
  }

  WalkFlow error_item(const std::string& dir, std::size_t depth, int error) {
    return walk_flow_of(visit_(walk_error_item(dir, root_index_, depth, error)));
  }

  WalkFlow walk_root(const std::string& root, const RootView& rv, const NodePtr& node) {
    if (!rv.facts.ok()) return error_item(root, 0, rv.facts.error);
    WalkItem item = walk_root_item(root, root_index_, rv);
    std::optional<NodeMeasure> measure;
    if (node && node->kind == Node::Kind::kMeasure) {
      measure.emplace(*this, node);
      item.measurer = &*measure;
    }
    WalkAction a = visit_(item);
    if (a != WalkAction::kContinue || !item.will_descend) {
      abandon({node});
      return a == WalkAction::kStop ? WalkFlow::kStop : WalkFlow::kGoOn;
    }
    WalkFlow f = descend(node);
    return f == WalkFlow::kStop ? WalkFlow::kStop : WalkFlow::kGoOn;
  }

  struct Frame {
    NodePtr node;
    std::size_t depth = 0;
    std::size_t next = 0;
    bool loaded = false;
  };

  // Everything the visitor has not reached yet on the way back up.
  void abandon_frames(std::vector<Frame>& stack) {
    std::vector<NodePtr> drop;
    for (Frame& f : stack) {
      if (!f.loaded) {
        drop.push_back(f.node);
        continue;
      }
      for (std::size_t j = f.next; j < f.node->children.size(); ++j)
        if (f.node->children[j]) drop.push_back(std::move(f.node->children[j]));
    }
    abandon(std::move(drop));
  }

  static void release_memory(Node& n) {
    n.listing = DirListing{};
    n.paths = {};
    n.views = {};
    n.children = {};
  }

  WalkFlow descend(const NodePtr& root) {
    std::vector<Frame> stack;
    stack.push_back(Frame{root, 0, 0, false});
    while (!stack.empty()) {
      std::size_t top = stack.size() - 1;
      Node& n = *stack[top].node;
      std::size_t depth = stack[top].depth;
      if (!stack[top].loaded) {
        take(stack[top].node);
        stack[top].loaded = true;
        if (n.listing.open_error) {
          WalkFlow f = error_item(n.path, depth + 1, n.listing.open_error);
          release_memory(n);
          stack.pop_back();
          if (f != WalkFlow::kGoOn) {
            abandon_frames(stack);
            return f;
          }
        }
        continue;
      }
      std::size_t j = stack[top].next;
      if (j < n.listing.entries.size()) {
        stack[top].next = j + 1;
        NodePtr child = std::move(n.children[j]);
        const EntryView& v = n.views[j];
        WalkItem item = walk_entry_item(n.paths[j], root_index_, depth + 1,
                                        n.listing.entries[j].facts, n.listing.entries[j].d_type, v);
        std::optional<NodeMeasure> measure;
        if (child && child->kind == Node::Kind::kMeasure) {
          measure.emplace(*this, child);
          item.measurer = &*measure;
        }
        WalkAction a = visit_(item);
        if (a == WalkAction::kContinue && item.will_descend && child) {
          stack.push_back(Frame{std::move(child), depth + 1, 0, false});
          continue;
        }
        if (child) abandon({std::move(child)});
        if (a == WalkAction::kStop || a == WalkAction::kEndRoot) {
          abandon_frames(stack);
          return walk_flow_of(a);
        }
        continue;
      }
      WalkFlow f = WalkFlow::kGoOn;
      if (n.listing.read_error) f = error_item(n.path, depth + 1, n.listing.read_error);
      release_memory(n);
      stack.pop_back();
      if (f != WalkFlow::kGoOn) {
        abandon_frames(stack);
        return f;
      }
    }
    return WalkFlow::kGoOn;
  }

  const WalkSpec& spec_;
  const WalkVisitor& visit_;
  unsigned threads_;
  std::size_t lookahead_;
  std::size_t root_index_ = 0;

  std::mutex mutex_;
  std::condition_variable work_cv_;
  std::condition_variable done_cv_;
  std::set<NodePtr, KeyLess> pending_;
  std::size_t outstanding_ = 0;
  bool stopping_ = false;
};

}  // namespace

void walk_tree_parallel(const WalkSpec& spec, const WalkVisitor& visit, unsigned threads,
                        std::size_t lookahead) {
  if (threads == 0) {
    walk_tree_sequential(spec, visit);
    return;
  }
  ParallelWalk(spec, visit, threads, lookahead).run();
}

}  // namespace pt
