/*
 * Turns a path and its measured size into a complete scan item, and a list of items into a
 * category with matching totals. An item gets its age, type label and file facts from the disk
 * while it is built, so building one costs file system calls. Totals are derived from the items
 * and not kept up to date by themselves: whoever changes a category's items or their selection has
 * to recompute them.
 */
#include "scanner/clean_item_builder.hpp"

#include <algorithm>

#include "scanner/days_since.hpp"
#include "scanner/file_kind_label.hpp"
#include "scanner/path_facts.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Only safe items look at the kind; careful and risky ones return a fixed text before it is
// reached.
std::string reason_for(Safety safety, std::string_view kind) {
  switch (safety) {
    case Safety::careful:
      return "可清理候选，清理前建议确认来源和用途。";
    case Safety::risky:
      return "可能包含用户数据，默认不建议直接清理。";
    case Safety::safe:
      break;
  }
  if (kind == "app-cache" || kind == "zorv-preset")
    return "缓存或临时数据，可由系统或应用按需重建。";
  return "低风险项目，通常可以重新生成。";
}

// The last component when it is valid UTF-8, else the whole path as text.
std::string item_name(const std::string& path) {
  auto parts = path_components(path);
  if (!parts.empty()) {
    std::string_view last = parts.back();
    // A path without a usable last component, such as "/", is named by its whole text, so the name
    // does not come out empty or as a bare dot.
    if (last != "/" && last != "." && last != ".." && is_valid_utf8(last)) return std::string(last);
  }
  return lossy_utf8(path);
}

}  // namespace

std::string category_kind(std::string_view category_id) {
  if (category_id == "dev-data") return "dev-data";
  if (category_id == "app-cache" || category_id == "system-cache") return "cache";
  return "other";
}

CleanItem make_clean_item(std::string_view category_id, const std::string& path, std::uint64_t size,
                          Safety safety, bool selected, std::string kind,
                          std::optional<std::string> app) {
  CleanItem item;
  // For "app-cache" and "/tmp/a" the id is "app-cache:/tmp/a". It uses the absolute path, not the
  // display form stored in `path`.
  item.id = std::string(category_id) + ":" + lossy_utf8(path);
  item.name = item_name(path);
  item.path = display_path(path);
  item.size = size;
  item.days_ago = days_since_modified(walk_stat(path));
  item.selected = selected;
  item.safety = safety;
  // The reason and the source both read `kind`, so they must be set before it is moved into the
  // item below.
  item.reason = reason_for(safety, kind);
  item.source = kind;
  item.kind = std::move(kind);
  item.removable = true;
  item.app = std::move(app);
  item.type = file_kind_label(path);
  item.stale = false;
  item.meta = collect_path_facts(path);
  return item;
}

Category make_category(std::string_view id, std::string_view label, std::string_view icon,
                       std::string_view color, Safety safety, std::string_view ai_summary,
                       std::vector<CleanItem> items) {
  Category c;
  c.id = id;
  c.label = label;
  c.icon = icon;
  c.color = color;
  c.safety = safety;
  c.ai_summary = ai_summary;
  c.items = std::move(items);
  // Runs after the items have been moved in, since it reads them from the category.
  recompute_category_totals(c);
  return c;
}

Category make_category(const CategoryAttributes& a, std::vector<CleanItem> items) {
  return make_category(a.id, a.label, a.icon, a.color, a.safety, a.ai_summary, std::move(items));
}

void recompute_category_totals(Category& category) {
  std::uint64_t total = 0;
  std::uint64_t selected = 0;
  for (const auto& item : category.items) {
    // Items of 100 (selected) and 50 (not selected) give a total of 150 and a selected size of
    // 100. A sum that would overflow stays at the maximum instead of wrapping to a small number.
    total = saturating_add(total, item.size);
    if (item.selected) selected = saturating_add(selected, item.size);
  }
  category.count = category.items.size();
  category.total_size = total;
  category.size = total;
  category.selected_size = selected;
}

void keep_largest(std::vector<CleanItem>& items, std::size_t keep) {
  // Equal sizes keep their earlier order, so the cut is repeatable: sizes 5, 9, 5 with `keep` 2
  // leave the 9 and the first 5.
  std::stable_sort(items.begin(), items.end(),
                   [](const CleanItem& a, const CleanItem& b) { return a.size > b.size; });
  // Without the check, a shorter list would be padded with default items up to `keep`.
  if (items.size() > keep) items.resize(keep);
}

}  // namespace pt
