/*
 * Parses the clean command's argument into a typed request, passing the first problem back as an
 * error. The record is first brought to object form, then its members are read in turn, with the
 * mode accepted as a string or a one-key object.
 */
#include "commands/clean/clean_request.hpp"

#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"

namespace pt {
namespace {

Result<CleanMode> mode_from_name(const std::string& name) {
  if (name == "trash") return CleanMode::trash;
  if (name == "delete") return CleanMode::permanent_delete;
  return fail("unknown variant `" + name + "`, expected `trash` or `delete`");
}

}  // namespace

std::string_view clean_mode_log_name(CleanMode mode) {
  return mode == CleanMode::trash ? "Trash" : "Delete";
}

Result<CleanMode> read_clean_mode(const Json& value) {
  if (value.is_string()) return mode_from_name(value.get<std::string>());
  if (value.is_object()) {
    if (value.size() != 1) return fail("invalid type: map, expected map with a single key");
    auto it = value.begin();
    // The name is judged before the value, so {"x": 1} reports an unknown variant, while {"trash":
    // 1} reports a wrong type for the value.
    auto mode = mode_from_name(it.key());
    if (!mode) return mode;
    if (!it.value().is_null()) return fail(invalid_type(it.value(), "unit variant"));
    return mode;
  }
  return fail(invalid_type(value, "string or map"));
}

Result<CleanRequest> read_clean_request(const Json& value) {
  auto object = record_as_object(value, "struct CleanRequest", {"itemIds", "mode", "dryRun"}, 3);
  if (!object) return fail(object.error());
  ObjectReader in(*object, "struct CleanRequest");
  CleanRequest request;
  std::optional<bool> dry_run;
  Status st;
  // The chain stops at the first failed read and `st` keeps its error: if both itemIds and mode
  // are wrong, the one for itemIds is reported.
  if (!(st = read_required(in, "itemIds", request.item_ids, read_string_list)) ||
      !(st = read_required(in, "mode", request.mode, read_clean_mode)) ||
      !(st = read_optional(in, "dryRun", dry_run, read_bool)))
    return fail(st.error());
  request.dry_run = dry_run.value_or(false);
  return request;
}

}  // namespace pt
