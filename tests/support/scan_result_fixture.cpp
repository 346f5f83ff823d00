/*
 * Builds a small scan result whose totals agree with its items: the items are made one by one,
 * grouped into two categories, and the sums are derived last. A test that changes items or their
 * selection afterwards must run recompute_totals again.
 */
#include "support/scan_result_fixture.hpp"

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt::test {

CleanItem sample_item(const std::string& category, const std::string& home_relative,
                      std::uint64_t size, bool selected, const std::string& app) {
  std::string absolute = path_join(home_dir().value_or("/nohome"), home_relative);
  CleanItem item;
  // The id carries the absolute path, while the item's own path keeps the "~/" form.
  item.id = category + ":" + absolute;
  item.name = path_file_name(absolute);
  item.path = "~/" + home_relative;
  item.size = size;
  item.days_ago = 3;
  item.selected = selected;
  item.safety = selected ? Safety::safe : Safety::careful;
  item.kind = category;
  item.removable = true;
  if (!app.empty()) item.app = app;
  item.reason = "低风险项目，通常可以重新生成。";
  item.source = category;
  return item;
}

// Starts every sum from zero, so it can be repeated. Category sizes cover all items, but
// total_cleanable adds up the selected ones only.
void recompute_totals(ScanResult& result) {
  result.total_cleanable = 0;
  for (auto& c : result.categories) {
    c.count = c.items.size();
    c.size = c.total_size = c.selected_size = 0;
    for (const auto& item : c.items) {
      c.size += item.size;
      if (item.selected) c.selected_size += item.size;
    }
    c.total_size = c.size;
    result.total_cleanable += c.selected_size;
  }
}

ScanResult sample_scan_result(const std::string& scan_id, const std::string& scanned_at) {
  ScanResult r;
  r.scan_id = scan_id;
  r.scanned_at = scanned_at;
  r.duration_ms = 1234;
  r.ai_summary = "我已经按你选择的扫描范围整理结果。";
  Category cache{.id = "system-cache", .label = "系统缓存", .icon = "chip", .color = "#ff9f43"};
  cache.safety = Safety::safe;
  cache.ai_summary = "缓存。";
  cache.items = {sample_item("system-cache", "Library/Caches/com.foo", 1000, true),
                 sample_item("system-cache", "Library/Caches/com.bar", 500, false, "Bar")};
  Category large{.id = "large-files", .label = "大文件", .icon = "doc", .color = "#c66bff"};
  large.ai_summary = "大文件。";
  large.items = {sample_item("large-files", "Downloads/big.iso", 700, true)};
  r.categories = {cache, large};
  r.permission_diagnostics.full_disk_access = FullDiskAccessState::granted;
  // Needs the categories in place: system-cache gets size 1500 with 1000 selected, large-files 700
  // with 700, so total_cleanable is 1700.
  recompute_totals(r);
  return r;
}

}  // namespace pt::test
