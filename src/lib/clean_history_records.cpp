/*
 * Converts cleanup history records to and from JSON, with one writer and one reader for each
 * record type. The entry writer and reader pass the item and rule converters to list helpers, so a
 * whole history is handled by nesting these functions. Readers return the first error they meet
 * instead of a partly filled record. Member names appear in the writer, in the reader's name list
 * and in its field reads, and must agree in all three.
 */
#include "lib/clean_history_records.hpp"

#include "util/record_array_form.hpp"
#include "util/record_fields.hpp"

namespace pt {
Json clean_history_item_to_json(const CleanHistoryItem& item) {
  Json out = Json::object();
  out["itemId"] = item.item_id;
  out["name"] = item.name;
  out["path"] = item.path;
  out["size"] = item.size;
  write_safety_field(out, item.safety);
  out["kind"] = item.kind;
  // Both rule keys are assigned even when the optionals are empty, so the written object has the
  // same set of keys for every item.
  out["ruleId"] = optional_to_json(item.rule_id);
  out["ruleVersion"] = optional_to_json(item.rule_version);
  return out;
}

Json clean_history_rule_ref_to_json(const CleanHistoryRuleRef& rule) {
  Json out = Json::object();
  out["ruleId"] = rule.rule_id;
  out["ruleVersion"] = rule.rule_version;
  out["itemCount"] = rule.item_count;
  return out;
}

Json clean_history_entry_to_json(const CleanHistoryEntry& entry) {
  Json out = Json::object();
  out["id"] = entry.id;
  out["kind"] = entry.kind;
  out["title"] = entry.title;
  out["completedAt"] = entry.completed_at;
  out["freedBytes"] = entry.freed_bytes;
  out["itemCount"] = entry.item_count;
  out["succeededCount"] = entry.succeeded_count;
  out["failedCount"] = entry.failed_count;
  // The three lists are written even when empty, although the reader accepts an entry without
  // them.
  out["items"] = list_to_json(entry.items, clean_history_item_to_json);
  write_clean_failures(out, "failures", entry.failures);
  out["rules"] = list_to_json(entry.rules, clean_history_rule_ref_to_json);
  return out;
}

Json clean_history_to_json(const std::vector<CleanHistoryEntry>& entries) {
  return list_to_json(entries, clean_history_entry_to_json);
}

Result<CleanHistoryItem> read_clean_history_item(const Json& value) {
  // The names follow the order in which the fields are read below. The 6 equals the number of
  // fields read with read_required; ruleId and ruleVersion come last because they may be absent. A
  // new required field changes the list, the count and the chain below.
  auto object = record_as_object(
      value, "struct CleanHistoryItem",
      {"itemId", "name", "path", "size", "safety", "kind", "ruleId", "ruleVersion"}, 6);
  if (!object) return fail(object.error());
  ObjectReader in(*object, "struct CleanHistoryItem");
  CleanHistoryItem item;
  Status st;
  // Each read stores its result in st, and || stops at the first failure, so st.error() tells of
  // the earliest bad field in this order and later fields are not read.
  if (!(st = read_required(in, "itemId", item.item_id, read_string)) ||
      !(st = read_required(in, "name", item.name, read_string)) ||
      !(st = read_required(in, "path", item.path, read_string)) ||
      !(st = read_required(in, "size", item.size, read_u64)) ||
      !(st = read_required(in, "safety", item.safety, read_safety)) ||
      !(st = read_required(in, "kind", item.kind, read_string)) ||
      !(st = read_optional(in, "ruleId", item.rule_id, read_string)) ||
      !(st = read_optional(in, "ruleVersion", item.rule_version, read_string)))
    return fail(st.error());
  return item;
}

Result<CleanHistoryRuleRef> read_clean_history_rule_ref(const Json& value) {
  // All three members are required here, so the count equals the length of the list.
  auto object = record_as_object(value, "struct CleanHistoryRuleRef",
                                 {"ruleId", "ruleVersion", "itemCount"}, 3);
  if (!object) return fail(object.error());
  ObjectReader in(*object, "struct CleanHistoryRuleRef");
  CleanHistoryRuleRef rule;
  Status st;
  if (!(st = read_required(in, "ruleId", rule.rule_id, read_string)) ||
      !(st = read_required(in, "ruleVersion", rule.rule_version, read_string)) ||
      !(st = read_required(in, "itemCount", rule.item_count, read_u64)))
    return fail(st.error());
  return rule;
}

Result<CleanHistoryEntry> read_clean_history_entry(const Json& value) {
  // Eleven names but a count of 8: the trailing items, failures and rules are read with a default,
  // so an entry holding just the first eight members is still readable. Another optional member
  // belongs after these eight.
  auto object = record_as_object(value, "struct CleanHistoryEntry",
                                 {"id", "kind", "title", "completedAt", "freedBytes", "itemCount",
                                  "succeededCount", "failedCount", "items", "failures", "rules"},
                                 8);
  if (!object) return fail(object.error());
  ObjectReader in(*object, "struct CleanHistoryEntry");
  CleanHistoryEntry e;
  Status st;
  // The counts are taken as stored and not compared with the lists: an entry with itemCount 5 and
  // no items reads successfully with item_count 5 and an empty vector. kind is likewise accepted
  // as whatever string is there.
  if (!(st = read_required(in, "id", e.id, read_string)) ||
      !(st = read_required(in, "kind", e.kind, read_string)) ||
      !(st = read_required(in, "title", e.title, read_string)) ||
      !(st = read_required(in, "completedAt", e.completed_at, read_string)) ||
      !(st = read_required(in, "freedBytes", e.freed_bytes, read_u64)) ||
      !(st = read_required(in, "itemCount", e.item_count, read_u64)) ||
      !(st = read_required(in, "succeededCount", e.succeeded_count, read_u64)) ||
      !(st = read_required(in, "failedCount", e.failed_count, read_u64)) ||
      !(st = read_or_default(in, "items", e.items, {}, list_of(read_clean_history_item))) ||
      !(st = read_or_default(in, "failures", e.failures, {}, list_of(read_clean_failure))) ||
      !(st = read_or_default(in, "rules", e.rules, {}, list_of(read_clean_history_rule_ref))))
    return fail(st.error());
  return e;
}

// The store hands this function to its file readers as the parser, so an error here makes
// load_clean_history return nothing.
Result<std::vector<CleanHistoryEntry>> read_clean_history(std::string_view text) {
  return read_json_text(text, list_of(read_clean_history_entry));
}

}  // namespace pt
