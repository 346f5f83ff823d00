/*
 * Supplies the fixed groups that a plan is filled into, the ids of its items, and the JSON form of
 * a finished plan. Serialization runs from plan to group to item and copies the stored totals and
 * counts without recomputing them, so it belongs after finish_deep_clean_plan has set them.
 */
#include "clean_plan/deep_clean_plan.hpp"

#include "util/ids.hpp"
#include "util/record_fields.hpp"
#include "util/text.hpp"

namespace pt {

DeepCleanGroup make_deep_clean_group(std::string id, std::string label, std::string description) {
  DeepCleanGroup group;
  group.id = std::move(id);
  group.label = std::move(label);
  group.description = std::move(description);
  return group;
}

// The ids are the join keys: a source puts one of them in group_id, and an item whose id matches
// no group here does not reach the plan. The order of this list is also the order of the groups in
// the finished plan.
std::vector<DeepCleanGroup> make_deep_clean_groups() {
  return {
      make_deep_clean_group("user-essentials", "User essentials",
                            "用户缓存、日志和废纸篓等基础清理项。"),
      make_deep_clean_group("app-cache", "App caches", "用户应用生成的缓存目录。"),
      make_deep_clean_group("browsers", "Browsers", "浏览器可重建缓存和临时数据。"),
      make_deep_clean_group("developer-tools", "Developer tools",
                            "Xcode、模拟器、包管理器和开发工具缓存。"),
      make_deep_clean_group("applications", "Applications", "应用级日志、缓存和运行时数据。"),
      make_deep_clean_group("app-leftovers", "App leftovers",
                            "疑似已卸载应用残留，默认需要谨慎确认。"),
      make_deep_clean_group("logs", "用户日志", "用户 Library 下的运行日志。"),
      make_deep_clean_group("installer-cache", "安装器缓存", "App Store、系统更新和安装器缓存。"),
      make_deep_clean_group("trash", "废纸篓", "当前用户废纸篓内容。"),
  };
}

// The hash covers the text form, so the same path gets the same id in every plan. Paths that
// differ only in invalid bytes can become the same text and then share an id, which is why
// admit_item refuses such names.
std::string deep_clean_item_id(std::string_view path) {
  return "deep-clean-" + hex16(fnv1a_64(lossy_utf8(path)));
}

// real_path and trash_entries are left out on purpose: they serve execution and must stay inside
// the program. A new field of DeepCleanItem appears in the output only when it is added here.
Json deep_clean_item_to_json(const DeepCleanItem& item) {
  Json out = Json::object();
  out["id"] = item.id;
  out["path"] = item.path;
  out["displayPath"] = item.display_path;
  out["label"] = item.label;
  out["groupId"] = item.group_id;
  out["kind"] = item.kind;
  out["sizeBytes"] = item.size_bytes;
  out["risk"] = safety_to_json(item.risk);
  out["confidence"] = std::string(confidence_text(item.confidence));
  out["evidence"] = item.evidence;
  out["reason"] = item.reason;
  out["defaultSelected"] = item.default_selected;
  out["requiresConfirmation"] = item.requires_confirmation;
  out["protected"] = item.is_protected;
  out["ruleId"] = optional_to_json(item.rule_id);
  out["ruleVersion"] = optional_to_json(item.rule_version);
  serialize_item_meta(out, item.meta);
  return out;
}

Json deep_clean_group_to_json(const DeepCleanGroup& group) {
  Json items = Json::array();
  for (const auto& item : group.items) items.push_back(deep_clean_item_to_json(item));
  Json out = Json::object();
  out["id"] = group.id;
  out["label"] = group.label;
  out["description"] = group.description;
  out["totalBytes"] = group.total_bytes;
  out["selectedBytes"] = group.selected_bytes;
  out["items"] = std::move(items);
  return out;
}

Json deep_clean_plan_to_json(const DeepCleanPlan& plan) {
  Json groups = Json::array();
  for (const auto& group : plan.groups) groups.push_back(deep_clean_group_to_json(group));
  Json out = Json::object();
  out["id"] = plan.id;
  out["scannedAt"] = plan.scanned_at;
  out["totalBytes"] = plan.total_bytes;
  out["selectedBytes"] = plan.selected_bytes;
  out["itemCount"] = plan.item_count;
  out["selectedCount"] = plan.selected_count;
  out["groups"] = std::move(groups);
  return out;
}

}  // namespace pt
