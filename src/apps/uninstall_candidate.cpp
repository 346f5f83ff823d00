/*
 * Holds the value side of the uninstaller's candidates: it copies a full candidate into the short
 * record, writes both forms as JSON, adds up sizes and derives ids from path text. The functions
 * keep no state and touch no disk. An id depends on the path text alone, so a plan rebuilt later
 * gives the same path the same id, and a selection made from the earlier plan can still be
 * matched.
 */
#include "apps/uninstall_candidate.hpp"

#include "util/ids.hpp"
#include "util/record_fields.hpp"
#include "util/saturating.hpp"

namespace pt {

// Filled by position, so the order must follow the fields of UninstallItem: path, label and kind
// are all strings, and a swap would still compile. The candidate's risk becomes the item's safety.
UninstallItem uninstall_item_of(const UninstallCandidate& c) {
  return UninstallItem{c.path, c.label, c.kind, c.size_bytes, c.risk, c.rule_id, c.rule_version};
}

Json uninstall_item_to_json(const UninstallItem& item) {
  Json out = Json::object();
  out["path"] = item.path;
  out["label"] = item.label;
  out["kind"] = item.kind;
  out["sizeBytes"] = item.size_bytes;
  out["safety"] = safety_to_json(item.safety);
  out["ruleId"] = optional_to_json(item.rule_id);
  out["ruleVersion"] = optional_to_json(item.rule_version);
  return out;
}

Json uninstall_items_to_json(const std::vector<UninstallItem>& items) {
  return list_to_json(items, uninstall_item_to_json);
}

Json uninstall_candidate_to_json(const UninstallCandidate& c) {
  Json out = Json::object();
  out["id"] = c.id;
  out["path"] = c.path;
  out["label"] = c.label;
  out["kind"] = c.kind;
  out["sizeBytes"] = c.size_bytes;
  out["risk"] = safety_to_json(c.risk);
  out["confidence"] = std::string(confidence_text(c.confidence));
  out["evidence"] = c.evidence;
  out["reason"] = c.reason;
  out["defaultSelected"] = c.default_selected;
  out["requiresConfirmation"] = c.requires_confirmation;
  out["shared"] = c.shared;
  out["protected"] = c.is_protected;
  out["protectedReason"] = optional_to_json(c.protected_reason);
  out["ruleId"] = optional_to_json(c.rule_id);
  out["ruleVersion"] = optional_to_json(c.rule_version);
  return out;
}

std::uint64_t sum_uninstall_data_bytes(const std::vector<UninstallCandidate>& candidates) {
  std::uint64_t sum = 0;
  // The bundle's size is reported on its own in the plan, so counting it here would show it twice.
  for (const auto& c : candidates)
    if (c.kind != "bundle") sum = saturating_add(sum, c.size_bytes);
  return sum;
}

std::string uninstall_item_id(const std::string& path_text) {
  return "uninstall-" + hex16(fnv1a_64(path_text));
}

}  // namespace pt
