#pragma once
// Constructors of scan items and categories.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/category_table.hpp"
#include "scanner/scan_result.hpp"

namespace pt {

// "cache" for app-cache and system-cache, "dev-data" for dev-data, else "other".
std::string category_kind(std::string_view category_id);

// An item with its facts read from the path (modification age following links, file
// facts of the path itself), `source` = kind, the reason by safety and kind, no rule.
CleanItem make_clean_item(std::string_view category_id, const std::string& path, std::uint64_t size,
                          Safety safety, bool selected, std::string kind,
                          std::optional<std::string> app);

Category make_category(std::string_view id, std::string_view label, std::string_view icon,
                       std::string_view color, Safety safety, std::string_view ai_summary,
                       std::vector<CleanItem> items);
// With the attributes of the category table.
Category make_category(const CategoryAttributes& attributes, std::vector<CleanItem> items);

// count, totalSize, size and selectedSize from the current items (saturating sums).
void recompute_category_totals(Category& category);

// Stable by size, largest first, then the first `keep`.
void keep_largest(std::vector<CleanItem>& items, std::size_t keep);

}  // namespace pt
