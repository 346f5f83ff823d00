#pragma once
// Scanning a fixed list of locations into one category (system cache, application
// cache, developer data), and adding the built-in presets of a category.
#include <string>
#include <vector>

#include "scanner/category_table.hpp"
#include "scanner/scan_context.hpp"

namespace pt {

inline constexpr std::uint64_t kChildEntriesPerFolder = 30;
inline constexpr std::uint64_t kChildSizeCap = 20000;
inline constexpr std::uint64_t kListedPathSizeCap = 50000;
inline constexpr std::uint64_t kPresetSizeCap = 80000;

// Child mode: the first 30 entries inside each location become the items (selected);
// otherwise each location is an item (selected when the category is safe) and gets
// the known application whose name its path contains. Progress runs from `start` to
// `end` in the category's phase.
Category scan_category_paths(const CategoryAttributes& category,
                             const std::vector<std::string>& paths, ScanContext& context,
                             bool child_mode, float start, float end);

// Adds the items of the presets whose group is the category's id, then recomputes the
// category's totals. Counters and progress are left alone. The paths are sized on up
// to `threads` threads.
void add_preset_items(Category& category, const std::vector<std::string>& roots,
                      const ScanExclusions& exclusions, unsigned threads = 1);

}  // namespace pt
