/*
 * Applies the preferences' exclusions to a finished scan result, in place. Two categories are
 * dropped by id, excluded items are taken out of the others, and the grand total is rebuilt from
 * the selected sizes that remain.
 */
#include <algorithm>

#include "lib/exclusions.hpp"
#include "lib/prefs.hpp"
#include "scanner/clean_item_builder.hpp"
#include "scanner/scan_lookup.hpp"
#include "util/saturating.hpp"

namespace pt {

std::uint64_t apply_scan_exclusions(ScanResult& result, const Prefs& prefs) {
  auto& categories = result.categories;
  std::erase_if(categories,
                [](const Category& c) { return c.id == "duplicates" || c.id == "photos"; });
  for (auto& category : categories) {
    std::erase_if(category.items, [&](const CleanItem& item) {
      return is_item_excluded(item.path, item.app, prefs);
    });
    recompute_category_totals(category);
  }
  // Must follow the recomputed totals, since a category may have lost its last item just above.
  std::erase_if(categories, [](const Category& c) { return c.count == 0; });
  std::uint64_t cleanable = 0;
  for (const auto& category : categories)
    cleanable = saturating_add(cleanable, category.selected_size);
  result.total_cleanable = cleanable;
  return cleanable;
}

}  // namespace pt
