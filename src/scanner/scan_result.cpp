/*
 * Converts scan results to JSON and back. Writing works from the outside in: the result holds its
 * categories, each category holds its items, and the permission diagnostics are attached as a
 * nested object. Reading mirrors this with one reader per record, where a failure at any depth
 * fails the whole result. The member names are spelled out separately in the writers and readers,
 * so a renamed member must change on both sides or stored results stop loading.
 */
#include "scanner/scan_result.hpp"

#include "util/record_fields.hpp"

namespace pt {

Json category_to_json(const Category& category) {
  Json out = Json::object();
  out["id"] = category.id;
  out["label"] = category.label;
  out["icon"] = category.icon;
  out["color"] = category.color;
  out["totalSize"] = category.total_size;
  out["selectedSize"] = category.selected_size;
  out["size"] = category.size;
  out["count"] = category.count;
  write_safety_field(out, category.safety);
  out["aiSummary"] = category.ai_summary;
  // The items are written by their own converter, so a change to an item's form belongs there and
  // not here.
  out["items"] = list_to_json(category.items, clean_item_to_json);
  return out;
}

Json permission_diagnostics_to_json(const ScanPermissionDiagnostics& diagnostics) {
  Json out = Json::object();
  out["permissionDeniedCount"] = diagnostics.permission_denied_count;
  out["skippedPaths"] = diagnostics.skipped_paths;
  write_full_disk_access_state(out, diagnostics.full_disk_access);
  return out;
}

// Adds to an object the caller already has, under a fixed member name; an existing member of that
// name is replaced.
void serialize_permission_diagnostics(Json& object, const ScanPermissionDiagnostics& diagnostics) {
  object["permissionDiagnostics"] = permission_diagnostics_to_json(diagnostics);
}

Json scan_result_to_json(const ScanResult& result) {
  return scan_result_to_json_with(result, list_to_json(result.categories, category_to_json));
}

// The category list comes from the caller as finished JSON and is placed as given, so it may
// differ from the list in the result. It is taken by value and moved in, which spares a caller
// with a temporary list a deep copy.
Json scan_result_to_json_with(const ScanResult& result, Json categories) {
  Json out = Json::object();
  out["scanId"] = result.scan_id;
  out["scannedAt"] = result.scanned_at;
  out["durationMs"] = result.duration_ms;
  out["totalCleanable"] = result.total_cleanable;
  out["categories"] = std::move(categories);
  out["aiSummary"] = result.ai_summary;
  serialize_permission_diagnostics(out, result.permission_diagnostics);
  return out;
}

std::string serialize_scan_result(const ScanResult& result) {
  return to_compact(scan_result_to_json(result));
}

Result<Category> read_category(const Json& value) {
  ObjectReader in(value, "struct Category");
  // A value the reader rejects as a whole is reported before any member is looked up.
  if (in.error()) return fail(*in.error());
  Category c;
  Status st;
  // Each step stores its status and the chain stops at the first failure, so the error returned
  // belongs to the earliest bad member in this order. The two size totals fall back to 0 when
  // absent, so a category without them still loads, while a missing "size" or "count" is an error.
  if (!(st = read_required(in, "id", c.id, read_string)) ||
      !(st = read_required(in, "label", c.label, read_string)) ||
      !(st = read_required(in, "icon", c.icon, read_string)) ||
      !(st = read_required(in, "color", c.color, read_string)) ||
      !(st = read_or_default(in, "totalSize", c.total_size, std::uint64_t{0}, read_u64)) ||
      !(st = read_or_default(in, "selectedSize", c.selected_size, std::uint64_t{0}, read_u64)) ||
      !(st = read_required(in, "size", c.size, read_u64)) ||
      !(st = read_required(in, "count", c.count, read_u64)) ||
      !(st = read_required(in, "safety", c.safety, read_safety)) ||
      !(st = read_required(in, "aiSummary", c.ai_summary, read_string)) ||
      !(st = read_required(in, "items", c.items, list_of(read_clean_item))))
    return fail(st.error());
  return c;
}

Result<ScanPermissionDiagnostics> read_permission_diagnostics(const Json& value) {
  ObjectReader in(value, "struct ScanPermissionDiagnostics");
  if (in.error()) return fail(*in.error());
  ScanPermissionDiagnostics d;
  Status st;
  // All three members are required, so an empty list of skipped paths must still be present as a
  // list.
  if (!(st = read_required(in, "permissionDeniedCount", d.permission_denied_count, read_u64)) ||
      !(st = read_required(in, "skippedPaths", d.skipped_paths, read_string_list)) ||
      !(st = read_required(in, "fullDiskAccess", d.full_disk_access, read_full_disk_access_state)))
    return fail(st.error());
  return d;
}

Result<ScanResult> read_scan_result_value(const Json& value) {
  ObjectReader in(value, "struct ScanResult");
  if (in.error()) return fail(*in.error());
  ScanResult r;
  Status st;
  // The nested readers run as links of the same chain: one bad item fails its category, and
  // through it the result. The totals are taken as stored and not recomputed or compared with the
  // categories.
  if (!(st = read_required(in, "scanId", r.scan_id, read_string)) ||
      !(st = read_required(in, "scannedAt", r.scanned_at, read_string)) ||
      !(st = read_required(in, "durationMs", r.duration_ms, read_u64)) ||
      !(st = read_required(in, "totalCleanable", r.total_cleanable, read_u64)) ||
      !(st = read_required(in, "categories", r.categories, list_of(read_category))) ||
      !(st = read_required(in, "aiSummary", r.ai_summary, read_string)) ||
      !(st = read_required(in, "permissionDiagnostics", r.permission_diagnostics,
                           read_permission_diagnostics)))
    return fail(st.error());
  return r;
}

Result<ScanResult> read_scan_result(std::string_view text) {
  // Parsing and reading share one result type, so callers handle malformed text and a wrong member
  // in the same way.
  return read_json_text(text, read_scan_result_value);
}

}  // namespace pt
