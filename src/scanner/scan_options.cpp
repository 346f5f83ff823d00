/*
 * Turns a JSON value into scan options, accepting either an object with named members or an array
 * with fixed positions. Both forms fill the same six optional members through the same value
 * readers, so they differ only in how a member is found. Reading stops at the first member that
 * fails, and its error is returned instead of a half-filled record.
 */
#include "scanner/scan_options.hpp"

#include "util/record_fields.hpp"

namespace pt {
namespace {

constexpr const char* kExpected = "struct ScanOptions";
constexpr std::size_t kMembers = 6;

template <class T, class Read>
Status read_element(const Json& value, std::optional<T>& out, Read read) {
  // Null is a success that clears the member; a failed read leaves the member as it was.
  if (value.is_null()) {
    out.reset();
    return {};
  }
  auto v = read(value);
  if (!v) return fail(v.error());
  out = std::move(*v);
  return {};
}

Result<ScanOptions> read_from_array(const Json& value) {
  // The two length tests let only exactly six elements through, so the fixed indexes below stay in
  // range.
  if (value.size() < kMembers)
    return fail("invalid length " + std::to_string(value.size()) + ", expected " + kExpected +
                " with 6 elements");
  if (value.size() > kMembers)
    return fail("invalid length " + std::to_string(value.size()) +
                ", expected fewer elements in array");
  ScanOptions o;
  Status s = read_element(value[0], o.roots, read_string_list);
  // The status guards each step, so a later success cannot overwrite an earlier error.
  if (s) s = read_element(value[1], o.categories, read_string_list);
  if (s) s = read_element(value[2], o.include_hidden, read_bool);
  if (s) s = read_element(value[3], o.aggressive, read_bool);
  if (s) s = read_element(value[4], o.excluded_paths, read_string_list);
  if (s) s = read_element(value[5], o.excluded_apps, read_string_list);
  if (!s) return fail(s.error());
  return o;
}

}  // namespace

Result<ScanOptions> read_scan_options(const Json& value) {
  if (value.is_array()) return read_from_array(value);
  ObjectReader r(value, kExpected);
  if (r.error()) return fail(*r.error());
  ScanOptions o;
  Status s = read_optional(r, "roots", o.roots, read_string_list);
  if (s) s = read_optional(r, "categories", o.categories, read_string_list);
  if (s) s = read_optional(r, "includeHidden", o.include_hidden, read_bool);
  if (s) s = read_optional(r, "aggressive", o.aggressive, read_bool);
  if (s) s = read_optional(r, "excludedPaths", o.excluded_paths, read_string_list);
  if (s) s = read_optional(r, "excludedApps", o.excluded_apps, read_string_list);
  if (!s) return fail(s.error());
  return o;
}

}  // namespace pt
