/*
 * Builds, writes and reads the record of one item that could not be cleaned. A new failure gets
 * its category from the text of its reason, while one read from JSON keeps the category stored
 * with it.
 */
#include "lib/clean_failure.hpp"

#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"
#include "util/text.hpp"

namespace pt {

std::string classify_failure(std::string_view reason) {
  // ASCII lower-casing suffices: the needles are ASCII or CJK, and no other
  // character lower-cases into an ASCII letter of them.
  std::string text = ascii_lower(reason);
  // One match anywhere in the text is enough: "Permission denied (os error 13)" gives
  // kFailurePermission, while "No space left on device" matches nothing and falls through to
  // kFailureIo.
  for (const char* needle : {"permission denied", "operation not permitted", "os error 1",
                             "os error 13", "权限", "不允许"})
    if (text.find(needle) != std::string::npos) return kFailurePermission;
  return kFailureIo;
}

CleanFailure make_clean_failure(std::string item_id, std::string path, std::string reason) {
  // Must run before the return, which moves the reason's text away.
  std::string category = classify_failure(reason);
  return CleanFailure{std::move(item_id), std::move(path), std::move(reason), std::move(category)};
}

Json clean_failure_to_json(const CleanFailure& failure) {
  Json out = Json::object();
  out["itemId"] = failure.item_id;
  out["path"] = failure.path;
  out["reason"] = failure.reason;
  out["category"] = failure.category;
  return out;
}

// An empty list still writes the member, as [], and a value already under the key is replaced.
void write_clean_failures(Json& object, const std::string& key,
                          const std::vector<CleanFailure>& failures) {
  Json list = Json::array();
  for (const auto& f : failures) list.push_back(clean_failure_to_json(f));
  object[key] = std::move(list);
}

Result<CleanFailure> read_clean_failure(const Json& value) {
  auto object =
      record_as_object(value, "struct CleanFailure", {"itemId", "path", "reason", "category"}, 4);
  if (!object) return fail(object.error());
  ObjectReader in(*object, "struct CleanFailure");
  CleanFailure f;
  Status st;
  // The chain stops at the first member that fails, leaving its error in st.
  if (!(st = read_required(in, "itemId", f.item_id, read_string)) ||
      !(st = read_required(in, "path", f.path, read_string)) ||
      !(st = read_required(in, "reason", f.reason, read_string)) ||
      !(st = read_required(in, "category", f.category, read_string)))
    return fail(st.error());
  return f;
}

}  // namespace pt
