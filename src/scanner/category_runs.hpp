#pragma once
// Category builders run beside the index walk and beside each other, each on a context
// of its own, and what each produced, replayed into the scan in building order as if
// they had run one after another on the scan's context.
#include <array>
#include <future>
#include <optional>
#include <string_view>
#include <vector>

#include "scanner/category_builders.hpp"
#include "scanner/scan_context.hpp"

namespace pt {

// What one builder produced on its own context.
struct CategoryRun {
  std::optional<Category> category;  // none: cancelled at one of its cancellation points
  ScanCounters counters;
  ScanPermissionDiagnostics diagnostics;  // the refusals only
  std::vector<ScanProgressEvent> events;  // counts from zero
};

// The scan's settings with counters and diagnostics of its own, recording its events.
ScanContext category_context(const ScanContext& scan);

// Sends the run's events with the scan's counters added (the builder would have counted
// on from them), then adds its counters and refusals to the scan's.
void replay_category_run(const CategoryRun& run, ScanContext& scan);

// Builders on threads of their own, each with `threads` for its own walks. Destroying it
// tells builders still waiting that no index is coming, then waits for every builder,
// which ends soon after a cancel.
class CategoryRuns {
 public:
  CategoryRuns(const ScanContext& scan, unsigned threads);
  ~CategoryRuns();
  CategoryRuns(const CategoryRuns&) = delete;
  CategoryRuns& operator=(const CategoryRuns&) = delete;

  // Starts the builder of `id` (one of kCategoryOrder, started once). One that reads the
  // index does what needs none, then waits for `index_ready`.
  void start(std::string_view id, bool reads_index);
  // `index` outlives this; null: none is coming, and the waiting builders are dropped.
  void index_ready(const ScanIndex* index);
  // Waits for the builder of `id` and hands over what it produced; rethrows what it threw.
  CategoryRun take(std::string_view id);

 private:
  struct Slot {
    ScanContext context;
    std::future<std::optional<Category>> built;  // destroyed first: waits for the builder
  };

  static std::size_t slot_of(std::string_view id);

  const ScanContext& scan_;
  unsigned threads_;
  std::promise<const ScanIndex*> index_promise_;
  std::shared_future<const ScanIndex*> index_ = index_promise_.get_future().share();
  bool index_given_ = false;
  std::array<Slot, std::size(kCategoryOrder)> slots_;
};

}  // namespace pt
