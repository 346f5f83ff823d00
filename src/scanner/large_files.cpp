/*
 * Picks the large files out of the index without walking the disk again. Aggressive mode lowers
 * both the size and the age threshold. Age does not keep a file off the list, it only decides
 * whether the file is preselected.
 */
#include "scanner/large_files.hpp"

#include "scanner/clean_item_builder.hpp"
#include "scanner/scan_name_tests.hpp"
#include "util/app_paths.hpp"

namespace pt {

Category collect_large_files(const ScanIndex& index, ScanContext& ctx) {
  const std::uint64_t min_size = ctx.aggressive ? kLargeFileMinAggressive : kLargeFileMin;
  const std::uint64_t age_limit = ctx.aggressive ? kLargeFileAgeDaysAggressive : kLargeFileAgeDays;
  const std::string phase = "large-files";
  std::vector<CleanItem> items;
  std::uint64_t examined = 0;
  // Counts entries that are not files as well, while only files advance the progress.
  const std::uint64_t total = index.entries.empty() ? 1 : index.entries.size();
  for (const ScanIndexEntry& e : index.entries) {
    if (!e.is_file) continue;
    if (ctx.cancelled()) break;
    ++examined;
    float p = progress_along(0.30f, 0.18f, examined, total);
    if (examined % 300 == 0) ctx.report(phase, p, display_path(e.path));
    // The size test first: the path test is the costly one and most files are small.
    if (e.size < min_size || is_system_temp_path(e.path, ctx.system_roots)) continue;
    ctx.counters.add_item(e.size);
    ctx.report(phase, p, display_path(e.path));
    // The age test is strict: in normal mode a file 30 days old is listed unselected, and one of
    // 31 days is selected.
    CleanItem item = make_clean_item(phase, e.path, e.size, Safety::careful, e.days_ago > age_limit,
                                     "large-file", std::nullopt);
    // Independent of the mode: in aggressive mode a file of 20 days is selected but not stale.
    item.stale = item.days_ago >= kStaleDays;
    items.push_back(std::move(item));
  }
  // With no file to examine the loop reports nothing, so the end of the range is reported here.
  if (examined == 0) ctx.report(phase, 0.48f, std::nullopt);
  keep_largest(items, kLargeFilesKept);
  return make_category(category_attributes(phase), std::move(items));
}

}  // namespace pt
