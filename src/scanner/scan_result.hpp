#pragma once
// A finished scan: `ScanResult` with its categories and permission diagnostics, and
// its two JSON forms (compact for the page, pretty for files and exports).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/full_disk_access_state.hpp"
#include "lib/safety.hpp"
#include "scanner/clean_item.hpp"

namespace pt {

struct Category {
  std::string id;
  std::string label;
  std::string icon;
  std::string color;
  std::uint64_t total_size = 0;
  std::uint64_t selected_size = 0;
  std::uint64_t size = 0;  // equal to total_size
  std::uint64_t count = 0;
  Safety safety = Safety::careful;
  std::string ai_summary;
  std::vector<CleanItem> items;

  bool operator==(const Category&) const = default;
};

struct ScanPermissionDiagnostics {
  std::uint64_t permission_denied_count = 0;  // saturates
  std::vector<std::string> skipped_paths;     // first eight distinct, display form
  FullDiskAccessState full_disk_access = FullDiskAccessState::unknown;

  bool operator==(const ScanPermissionDiagnostics&) const = default;
};

struct ScanResult {
  std::string scan_id;
  std::string scanned_at;  // RFC 3339, "+00:00"
  std::uint64_t duration_ms = 0;
  std::uint64_t total_cleanable = 0;
  std::vector<Category> categories;
  std::string ai_summary;
  ScanPermissionDiagnostics permission_diagnostics;

  bool operator==(const ScanResult&) const = default;
};

Json category_to_json(const Category& category);
Json permission_diagnostics_to_json(const ScanPermissionDiagnostics& diagnostics);
// The member "permissionDiagnostics" with its object.
void serialize_permission_diagnostics(Json& object, const ScanPermissionDiagnostics& diagnostics);
Json scan_result_to_json(const ScanResult& result);
// The same with `categories` standing for the result's own.
Json scan_result_to_json_with(const ScanResult& result, Json categories);

// Compact text (event payload, command answer) and pretty text (files, export).
std::string serialize_scan_result(const ScanResult& result);
std::string write_scan_result_json(const ScanResult& result);

Result<Category> read_category(const Json& value);
Result<ScanPermissionDiagnostics> read_permission_diagnostics(const Json& value);
Result<ScanResult> read_scan_result_value(const Json& value);
// Strict: exactly one value, no duplicate keys, unknown keys skipped; any error fails
// the whole read.
Result<ScanResult> read_scan_result(std::string_view text);

}  // namespace pt
