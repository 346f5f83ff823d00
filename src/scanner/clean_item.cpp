/*
 * Converts scan items and their file facts to JSON and back. Writing goes field by field into an
 * object, with the facts nested under "meta"; reading takes the same keys through an object reader
 * and stops at the first field that fails. The key names on both sides have to stay in step,
 * because an item written here is expected to read back equal. A field added to one of the structs
 * therefore needs a line in its writer and one in its reader.
 */
#include "scanner/clean_item.hpp"

#include "util/enum_text.hpp"
#include "util/record_fields.hpp"

namespace pt {

std::string_view file_kind_text(FileKind kind) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point here
  // when a kind is added. Anything not returned inside the switch ends up as "other".
  switch (kind) {
    case FileKind::file:
      return "file";
    case FileKind::directory:
      return "directory";
    case FileKind::symlink:
      return "symlink";
    case FileKind::other:
      break;
  }
  return "other";
}

Result<FileKind> read_file_kind(const Json& value) {
  // The names follow the order of the enumerators and are the same words `file_kind_text` writes;
  // a new kind has to be added in both places, at the matching position.
  return read_enum<FileKind>(value, {"file", "directory", "symlink", "other"});
}

Json item_meta_to_json(const CleanItemMeta& meta) {
  Json out = Json::object();
  out["fileType"] = std::string(file_kind_text(meta.file_type));
  // The key is assigned whether or not the time is known, so readers of the JSON find the same set
  // of members in every facts object.
  out["modifiedAt"] = optional_to_json(meta.modified_at);
  out["accessedAt"] = optional_to_json(meta.accessed_at);
  out["createdAt"] = optional_to_json(meta.created_at);
  out["isHidden"] = meta.is_hidden;
  out["isSymlink"] = meta.is_symlink;
  out["childCount"] = optional_to_json(meta.child_count);
  out["sampleChildren"] = meta.sample_children;
  return out;
}

void serialize_item_meta(Json& object, const std::optional<CleanItemMeta>& meta) {
  // Passing the object in, rather than returning a value, lets the caller choose where "meta"
  // falls among its own members.
  object["meta"] = meta ? item_meta_to_json(*meta) : Json(nullptr);
}

Json clean_item_to_json(const CleanItem& item) {
  Json out = Json::object();
  out["id"] = item.id;
  out["name"] = item.name;
  out["path"] = item.path;
  out["size"] = item.size;
  out["daysAgo"] = item.days_ago;
  out["selected"] = item.selected;
  // This helper writes into the object itself instead of returning a value, so no key appears
  // here; the reader below expects the member as "safety".
  write_safety_field(out, item.safety);
  out["kind"] = item.kind;
  out["removable"] = item.removable;
  // From here on, values that may be missing go through `optional_to_json`, while "stale" is a
  // plain flag. Keep that split equal to the required and optional reads in `read_clean_item`.
  out["app"] = optional_to_json(item.app);
  out["type"] = optional_to_json(item.type);
  out["stale"] = item.stale;
  out["copies"] = optional_to_json(item.copies);
  out["duplicateGroupId"] = optional_to_json(item.duplicate_group_id);
  out["reason"] = optional_to_json(item.reason);
  out["source"] = optional_to_json(item.source);
  out["ruleId"] = optional_to_json(item.rule_id);
  out["ruleVersion"] = optional_to_json(item.rule_version);
  out["internalRisk"] = optional_to_json(item.internal_risk);
  out["userRisk"] = optional_to_json(item.user_risk);
  out["defaultSelected"] = optional_to_json(item.default_selected);
  out["requiresConfirmation"] = optional_to_json(item.requires_confirmation);
  out["cleanupMode"] = optional_to_json(item.cleanup_mode);
  out["regenerable"] = optional_to_json(item.regenerable);
  out["ruleDescription"] = optional_to_json(item.rule_description);
  out["ruleAiHint"] = optional_to_json(item.rule_ai_hint);
  serialize_item_meta(out, item.meta);
  return out;
}

Result<CleanItemMeta> read_item_meta(const Json& value) {
  ObjectReader in(value, "struct CleanItemMeta");
  // Checked before any field is read, so a value the reader could not accept is reported as such
  // and not as a missing "fileType".
  if (in.error()) return fail(*in.error());
  CleanItemMeta meta;
  Status st;
  // Each step stores its status in `st` and `||` stops at the first failure, so `st` holds that
  // field's error when the return is reached. With a bad "isHidden" and a bad "childCount", only
  // "isHidden" is reported.
  if (!(st = read_required(in, "fileType", meta.file_type, read_file_kind)) ||
      !(st = read_optional(in, "modifiedAt", meta.modified_at, read_string)) ||
      !(st = read_optional(in, "accessedAt", meta.accessed_at, read_string)) ||
      !(st = read_optional(in, "createdAt", meta.created_at, read_string)) ||
      !(st = read_required(in, "isHidden", meta.is_hidden, read_bool)) ||
      !(st = read_required(in, "isSymlink", meta.is_symlink, read_bool)) ||
      !(st = read_optional(in, "childCount", meta.child_count, read_u64)) ||
      !(st = read_required(in, "sampleChildren", meta.sample_children, read_string_list)))
    return fail(st.error());
  return meta;
}

Result<CleanItem> read_clean_item(const Json& value) {
  ObjectReader in(value, "struct CleanItem");
  // Only the reader's own error is checked; unlike the preset and rule readers, no list of allowed
  // keys is given here.
  if (in.error()) return fail(*in.error());
  CleanItem item;
  Status st;
  // The order of the reads decides which error is reported when several fields are bad. A partly
  // filled item never leaves the function, since a failure returns the error alone. "meta" comes
  // last and runs the facts reader above, so an error inside the facts fails the whole item.
  if (!(st = read_required(in, "id", item.id, read_string)) ||
      !(st = read_required(in, "name", item.name, read_string)) ||
      !(st = read_required(in, "path", item.path, read_string)) ||
      !(st = read_required(in, "size", item.size, read_u64)) ||
      !(st = read_required(in, "daysAgo", item.days_ago, read_u64)) ||
      !(st = read_required(in, "selected", item.selected, read_bool)) ||
      !(st = read_required(in, "safety", item.safety, read_safety)) ||
      !(st = read_required(in, "kind", item.kind, read_string)) ||
      !(st = read_required(in, "removable", item.removable, read_bool)) ||
      !(st = read_optional(in, "app", item.app, read_string)) ||
      !(st = read_optional(in, "type", item.type, read_string)) ||
      !(st = read_required(in, "stale", item.stale, read_bool)) ||
      !(st = read_optional(in, "copies", item.copies, read_u64)) ||
      !(st = read_optional(in, "duplicateGroupId", item.duplicate_group_id, read_string)) ||
      !(st = read_optional(in, "reason", item.reason, read_string)) ||
      !(st = read_optional(in, "source", item.source, read_string)) ||
      !(st = read_optional(in, "ruleId", item.rule_id, read_string)) ||
      !(st = read_optional(in, "ruleVersion", item.rule_version, read_string)) ||
      !(st = read_optional(in, "internalRisk", item.internal_risk, read_string)) ||
      !(st = read_optional(in, "userRisk", item.user_risk, read_string)) ||
      !(st = read_optional(in, "defaultSelected", item.default_selected, read_bool)) ||
      !(st = read_optional(in, "requiresConfirmation", item.requires_confirmation, read_bool)) ||
      !(st = read_optional(in, "cleanupMode", item.cleanup_mode, read_string)) ||
      !(st = read_optional(in, "regenerable", item.regenerable, read_bool)) ||
      !(st = read_optional(in, "ruleDescription", item.rule_description, read_string)) ||
      !(st = read_optional(in, "ruleAiHint", item.rule_ai_hint, read_string)) ||
      !(st = read_optional(in, "meta", item.meta, read_item_meta)))
    return fail(st.error());
  return item;
}

}  // namespace pt
