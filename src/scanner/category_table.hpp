#pragma once
// The six cleanup categories with their fixed attributes, and the known application
// caches that the application-cache category scans.
#include <array>
#include <string>
#include <string_view>

#include "scanner/scan_result.hpp"

namespace pt {

struct CategoryAttributes {
  std::string_view id;
  std::string_view label;
  std::string_view icon;
  std::string_view color;
  Safety safety;
  std::string_view ai_summary;
};

// In building order: system-cache, app-cache, large-files, dev-data, app-leftover, mail.
const std::array<CategoryAttributes, 6>& category_table();
// The row of `id`; the table must hold it.
const CategoryAttributes& category_attributes(std::string_view id);

struct KnownAppCache {
  std::string_view name;
  std::string_view path;  // "~/…"
};
const std::array<KnownAppCache, 7>& known_app_caches();

}  // namespace pt
