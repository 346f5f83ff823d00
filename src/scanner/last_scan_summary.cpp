/*
 * Converts the scan summary to JSON and back. Both text forms are built from the same JSON value,
 * so they differ only in layout. Reading goes from the text to the summary value and from there to
 * its categories, and an error is handed up as a failed result, never as a partly filled summary.
 */
#include "scanner/last_scan_summary.hpp"

#include "util/record_fields.hpp"

namespace pt {

Json category_summary_to_json(const CategorySummary& summary) {
  Json out = Json::object();
  out["id"] = summary.id;
  out["label"] = summary.label;
  out["size"] = summary.size;
  out["totalSize"] = summary.total_size;
  out["selectedSize"] = summary.selected_size;
  out["count"] = summary.count;
  // The helper writes its own key; the reader below expects it as "safety".
  write_safety_field(out, summary.safety);
  return out;
}

Json last_scan_summary_to_json(const LastScanSummary& summary) {
  Json out = Json::object();
  out["scanId"] = summary.scan_id;
  out["scannedAt"] = summary.scanned_at;
  out["durationMs"] = summary.duration_ms;
  out["totalCleanable"] = summary.total_cleanable;
  out["categorySummaries"] = list_to_json(summary.category_summaries, category_summary_to_json);
  // This helper also adds its own key, which the reader expects as "permissionDiagnostics".
  serialize_permission_diagnostics(out, summary.permission_diagnostics);
  return out;
}

std::string serialize_last_scan_summary(const LastScanSummary& summary) {
  return to_compact(last_scan_summary_to_json(summary));
}

std::string last_scan_summary_pretty(const LastScanSummary& summary) {
  return to_pretty(last_scan_summary_to_json(summary));
}

Result<CategorySummary> read_category_summary(const Json& value) {
  // The reader records a value it cannot work with as an error, which has to be checked before
  // fields are read.
  ObjectReader in(value, "struct CategorySummary");
  if (in.error()) return fail(*in.error());
  CategorySummary c;
  Status st;
  // Each read assigns its status to st, and the chain stops at the first failure, so st holds that
  // error. The order of the reads thus decides which of several bad fields is reported. totalSize
  // and selectedSize may be absent and then become 0; the other fields are required.
  if (!(st = read_required(in, "id", c.id, read_string)) ||
      !(st = read_required(in, "label", c.label, read_string)) ||
      !(st = read_or_default(in, "totalSize", c.total_size, std::uint64_t{0}, read_u64)) ||
      !(st = read_or_default(in, "selectedSize", c.selected_size, std::uint64_t{0}, read_u64)) ||
      !(st = read_required(in, "size", c.size, read_u64)) ||
      !(st = read_required(in, "count", c.count, read_u64)) ||
      !(st = read_required(in, "safety", c.safety, read_safety)))
    return fail(st.error());
  return c;
}

Result<LastScanSummary> read_last_scan_summary_value(const Json& value) {
  ObjectReader in(value, "struct LastScanSummary");
  if (in.error()) return fail(*in.error());
  LastScanSummary s;
  Status st;
  // No field has a default here: a summary stored without one of them fails to load as a whole.
  if (!(st = read_required(in, "scanId", s.scan_id, read_string)) ||
      !(st = read_required(in, "scannedAt", s.scanned_at, read_string)) ||
      !(st = read_required(in, "durationMs", s.duration_ms, read_u64)) ||
      !(st = read_required(in, "totalCleanable", s.total_cleanable, read_u64)) ||
      !(st = read_required(in, "categorySummaries", s.category_summaries,
                           list_of(read_category_summary))) ||
      !(st = read_required(in, "permissionDiagnostics", s.permission_diagnostics,
                           read_permission_diagnostics)))
    return fail(st.error());
  return s;
}

Result<LastScanSummary> read_last_scan_summary(std::string_view text) {
  return read_json_text(text, read_last_scan_summary_value);
}

}  // namespace pt
