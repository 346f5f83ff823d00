#pragma once
// The one-click cleanup plan: reclaimable items in nine fixed groups, each item with
// its size, risk, confidence, evidence, reason and default selection.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/confidence.hpp"
#include "lib/safety.hpp"
#include "removal/entry_snapshot.hpp"
#include "scanner/clean_item.hpp"
#include "util/json.hpp"

namespace pt {

inline constexpr const char* kPlannerRuleVersion = "1.0.0";

struct DeepCleanItem {
  std::string id;    // deep_clean_item_id(path)
  std::string path;  // text form (invalid UTF-8 replaced)
  std::string display_path;
  std::string label;
  std::string group_id;
  std::string kind;
  std::uint64_t size_bytes = 0;
  Safety risk = Safety::careful;
  Confidence confidence = Confidence::medium;
  std::vector<std::string> evidence;
  std::string reason;
  bool default_selected = false;
  bool requires_confirmation = false;
  bool is_protected = false;
  std::optional<std::string> rule_id;
  std::optional<std::string> rule_version;
  std::optional<CleanItemMeta> meta;
  // The path's real bytes, which execution acts on; never written out.
  std::string real_path;
  // The Trash item only: the Trash's entries when the plan was made, the only ones
  // its execution removes; never written out.
  std::vector<NamedEntry> trash_entries;

  bool operator==(const DeepCleanItem&) const = default;
};

struct DeepCleanGroup {
  std::string id;
  std::string label;
  std::string description;
  std::uint64_t total_bytes = 0;
  std::uint64_t selected_bytes = 0;
  std::vector<DeepCleanItem> items;

  bool operator==(const DeepCleanGroup&) const = default;
};

struct DeepCleanPlan {
  std::string id;          // UUID v4
  std::string scanned_at;  // RFC 3339 UTC: when planning started
  std::uint64_t total_bytes = 0;
  std::uint64_t selected_bytes = 0;
  std::uint64_t item_count = 0;
  std::uint64_t selected_count = 0;
  std::vector<DeepCleanGroup> groups;  // non-empty groups, in the fixed order

  bool operator==(const DeepCleanPlan&) const = default;
};

DeepCleanGroup make_deep_clean_group(std::string id, std::string label, std::string description);
// The nine groups, empty, in their fixed order.
std::vector<DeepCleanGroup> make_deep_clean_groups();

// "deep-clean-" and the 64-bit FNV-1a of the path text as 16 lower-case hex digits.
std::string deep_clean_item_id(std::string_view path);

Json deep_clean_item_to_json(const DeepCleanItem& item);
Json deep_clean_group_to_json(const DeepCleanGroup& group);
Json deep_clean_plan_to_json(const DeepCleanPlan& plan);

}  // namespace pt
