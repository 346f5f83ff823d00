/*
 * Prunes cleaned paths from scan results, first in memory and then on disk. forget_removed_items
 * expands the paths, swaps pruned copies into the store, takes the store lock, rewrites the last
 * scan and its summary, and finally the per-scan files whose ids it gathered on the way.
 * drop_removed_items does the pruning in each of these places, and its result decides whether
 * anything is written.
 */
#include "scanner/forget_removed_items.hpp"

#include <map>
#include <memory>
#include <set>

#include "lib/log_files.hpp"
#include "lib/store_lock.hpp"
#include "scanner/clean_item_builder.hpp"
#include "scanner/stored_scan_results.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/saturating.hpp"

namespace pt {
namespace {

// Only the item's path is expanded here; the entries of `removed` must already be absolute, or
// nothing under "~" would match.
bool is_removed(const std::string& display_path, const std::vector<std::string>& removed) {
  return path_equal_or_under_any(expand_tilde(display_path), removed);
}

void log_write_failure(const std::string& file, const std::string& error) {
  log_backend("error", "clean", "Failed to update the stored scan result after a clean",
              Json{{"error", error}, {"file", file}});
}

// The held results that lost items, by scan id. A result replaced in the map while it
// was being pruned (a newer scan, a reload) is left as it is.
std::set<std::string> prune_held_results(ScanResultStore& store,
                                         const std::vector<std::string>& removed) {
  std::map<std::string, std::shared_ptr<const ScanResult>> held = store.get();
  std::set<std::string> changed;
  for (const auto& [id, result] : held) {
    // Held results are shared and const, so the pruning works on a copy and whoever holds the old
    // pointer sees no change.
    ScanResult pruned = *result;
    if (!drop_removed_items(pruned, removed)) continue;
    auto replacement = std::make_shared<const ScanResult>(std::move(pruned));
    bool replaced = false;
    store.update([&](auto& map) {
      auto it = map.find(id);
      // Pointer identity shows whether the entry is still the one that was pruned. The address
      // cannot be reused meanwhile, because `held` keeps the old result alive.
      if (it == map.end() || it->second != result) return;
      it->second = replacement;
      replaced = true;
    });
    if (replaced) changed.insert(id);
  }
  return changed;
}

void rewrite_stored_result(const std::string& folder, const std::string& scan_id,
                           const std::vector<std::string>& removed) {
  auto name = scan_result_file_name(scan_id);
  if (!name) return;
  // The stored file is loaded and pruned on its own rather than overwritten from memory, so one
  // that cannot be loaded or loses nothing is not written.
  auto stored = load_stored_scan_result(scan_id);
  if (!stored || !drop_removed_items(*stored, removed)) return;
  if (auto written = write_scan_result_file(folder, *name, *stored); !written)
    log_write_failure(*name, written.error());
}

}  // namespace

bool drop_removed_items(ScanResult& result, const std::vector<std::string>& removed) {
  bool dropped = false;
  for (auto& category : result.categories) {
    auto n = std::erase_if(category.items,
                           [&](const CleanItem& item) { return is_removed(item.path, removed); });
    if (n == 0) continue;
    dropped = true;
    recompute_category_totals(category);
  }
  // An untouched result keeps even the categories that were already empty.
  if (!dropped) return false;
  std::erase_if(result.categories, [](const Category& c) { return c.items.empty(); });
  // Adds up the selected sizes, so this must follow the recomputing above: categories with 300 and
  // 200 selected give 500.
  std::uint64_t total = 0;
  for (const auto& category : result.categories)
    total = saturating_add(total, category.selected_size);
  result.total_cleanable = total;
  return true;
}

void forget_removed_items(ScanResultStore& store, const std::vector<std::string>& removed_paths) {
  std::vector<std::string> removed;
  for (const auto& p : removed_paths)
    if (!p.empty()) removed.push_back(expand_tilde(p));
  if (removed.empty()) return;

  // Memory is pruned before the folder and the lock are obtained, so the held results are updated
  // even when the files cannot be.
  std::set<std::string> ids = prune_held_results(store, removed);
  auto folder = app_data_dir();
  if (!folder) return;
  // One writer of the stored scan files at a time, so a scan that finishes meanwhile
  // never gets a summary of another scan beside its last-scan.json.
  auto lock = StoreLock::take();
  if (!lock) return log_write_failure(kLastScanFile, lock.error());
  if (auto last = load_last_scan()) {
    // Added whether or not last-scan.json changes, since the per-scan file of the same id may
    // still list a removed item.
    ids.insert(last->scan_id);
    if (drop_removed_items(*last, removed)) {
      if (auto written = write_scan_result_file(*folder, kLastScanFile, *last); !written) {
        // The summary is written only once last-scan.json has been, so a failed write does not
        // leave a newer summary beside the old scan.
        log_write_failure(kLastScanFile, written.error());
      } else if (auto summary = write_last_scan_summary(summarize_scan_result(*last)); !summary) {
        log_write_failure(kLastScanSummaryFile, summary.error());
      }
    }
  }
  for (const auto& id : ids) rewrite_stored_result(*folder, id, removed);
}

}  // namespace pt
