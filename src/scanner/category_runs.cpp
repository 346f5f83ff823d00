/*
 * Runs each category builder on a thread and context of its own, then folds what it produced back
 * into the scan. Starting a builder fills its slot, taking it waits for the future and collects
 * the counters, refusals and recorded events, and replaying adds them to the scan's context.
 * Builders that read the index share one future, which is fulfilled once, either with an index or
 * with null.
 */
#include "scanner/category_runs.hpp"

#include <algorithm>
#include <iterator>
#include <memory>

#include "scanner/recorded_progress.hpp"
#include "scanner/skipped_paths.hpp"
#include "util/saturating.hpp"

namespace pt {

ScanContext category_context(const ScanContext& scan) {
  ScanContext own = scan;
  own.counters = ScanCounters{};
  own.diagnostics = ScanPermissionDiagnostics{};
  // The copy would otherwise keep the scan's own recorder, and events of builders running side by
  // side would mix.
  own.progress.recorded = std::make_shared<RecordedProgress>();
  return own;
}

void replay_category_run(const CategoryRun& run, ScanContext& scan) {
  for (ScanProgressEvent event : run.events) {
    // With 100 files already counted by the scan, an event holding 5 is sent as 105.
    event.files_scanned = saturating_add(scan.counters.files, event.files_scanned);
    event.bytes_found = saturating_add(scan.counters.bytes, event.bytes_found);
    emit_scan_progress(scan.progress, event);
  }
  // Added only after the loop, since the events are offset by the counters as they stood before
  // this run.
  scan.counters.files = saturating_add(scan.counters.files, run.counters.files);
  scan.counters.bytes = saturating_add(scan.counters.bytes, run.counters.bytes);
  append_skipped_paths(scan.diagnostics, run.diagnostics);
}

std::size_t CategoryRuns::slot_of(std::string_view id) {
  // An unknown id gives the index one past the last slot, which `slots_.at` turns into an
  // exception.
  auto at = std::find(std::begin(kCategoryOrder), std::end(kCategoryOrder), id);
  return static_cast<std::size_t>(at - std::begin(kCategoryOrder));
}

CategoryRuns::CategoryRuns(const ScanContext& scan, unsigned threads)
    : scan_(scan), threads_(threads) {}

CategoryRuns::~CategoryRuns() {
  // A promise takes its value once, so this is skipped when an index or null was already given.
  if (!index_given_) index_ready(nullptr);
}

void CategoryRuns::start(std::string_view id, bool reads_index) {
  Slot& slot = slots_.at(slot_of(id));
  slot.context = category_context(scan_);
  slot.context.walk_threads = threads_;
  ScanContext& context = slot.context;
  if (!reads_index) {
    slot.built = std::async(std::launch::async,
                            [id, &context] { return build_category(id, nullptr, context); });
    return;
  }
  // The shared future is captured by value, so each waiting thread reads through a copy of its
  // own.
  slot.built = std::async(std::launch::async, [id, &context, index = index_] {
    return build_category_awaiting_index(
        id, [&index] { return index.get(); }, context);
  });
}

void CategoryRuns::index_ready(const ScanIndex* index) {
  index_given_ = true;
  index_promise_.set_value(index);
}

CategoryRun CategoryRuns::take(std::string_view id) {
  Slot& slot = slots_.at(slot_of(id));
  CategoryRun run;
  // Must come first: `get` waits for the thread that is still writing to the slot's context, and a
  // second call for the same id has no future left to read.
  run.category = slot.built.get();
  run.counters = slot.context.counters;
  run.diagnostics = slot.context.diagnostics;
  run.events = slot.context.progress.recorded->take();
  return run;
}

}  // namespace pt
