/*
 * Holds the summary types and their JSON conversions. A category carries sizes and a count in
 * place of its items, so the home view can be filled without the full scan result. Writers and
 * readers must change together, since the readers reject a summary that lacks a required field.
 */
#pragma once
// The latest scan reduced for the home view.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_result.hpp"

namespace pt {

struct CategorySummary {
  std::string id;
  std::string label;
  // Optional when read, so 0 can also mean that the stored summary had no such field; the same
  // holds for selected_size.
  std::uint64_t total_size = 0;
  std::uint64_t selected_size = 0;
  std::uint64_t size = 0;
  std::uint64_t count = 0;
  Safety safety = Safety::careful;

  bool operator==(const CategorySummary&) const = default;
};

struct LastScanSummary {
  std::string scan_id;
  std::string scanned_at;
  std::uint64_t duration_ms = 0;
  std::uint64_t total_cleanable = 0;
  std::vector<CategorySummary> category_summaries;
  ScanPermissionDiagnostics permission_diagnostics;

  bool operator==(const LastScanSummary&) const = default;
};

// Written as id, label, size, totalSize, selectedSize, count, safety ("size" first,
// unlike `Category`).
Json category_summary_to_json(const CategorySummary& summary);
Json last_scan_summary_to_json(const LastScanSummary& summary);
std::string serialize_last_scan_summary(const LastScanSummary& summary);
std::string last_scan_summary_pretty(const LastScanSummary& summary);

Result<CategorySummary> read_category_summary(const Json& value);
Result<LastScanSummary> read_last_scan_summary_value(const Json& value);
Result<LastScanSummary> read_last_scan_summary(std::string_view text);

}  // namespace pt
