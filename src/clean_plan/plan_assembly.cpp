/*
 * Admits items to a draft and turns the filled draft into a finished plan. While folder sizes are
 * being measured, items queue in draft.waiting; judge_waiting_items stores the protection answers
 * and settle_plan_draft then admits the items in the order offered. Immediate and queued items
 * both pass through admit_item, which applies the dropping and protection rules.
 * finish_deep_clean_plan comes last, since it compares items across groups and computes the
 * totals.
 */
#include "clean_plan/plan_assembly.hpp"

#include <algorithm>
#include <unordered_map>

#include "clean_plan/plan_folder_sizes.hpp"
#include "clean_plan/protection_rules.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"
#include "util/fs/file_identity.hpp"
#include "util/ids.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

const std::string& acting_path(const DeepCleanItem& item) {
  return item.real_path.empty() ? item.path : item.real_path;
}

// A bare prefix test would place "/a/Foobar" under "/a/Foo", so path_equal_or_under has to agree
// as well. Equal paths are not nested.
bool under_by_text(const DeepCleanItem& inner, const DeepCleanItem& outer) {
  return inner.path != outer.path && inner.path.starts_with(outer.path) &&
         path_equal_or_under(inner.path, outer.path);
}

// Here a is the outer item and the one to be dropped. A discovered cache folder has priority 10,
// the lowest there is, so any item inside it is enough. The system logs item gives way only when
// both are selected by default; otherwise both stay.
bool is_container(const DeepCleanItem& a, const DeepCleanItem& b) {
  if (!under_by_text(b, a)) return false;
  if (a.rule_id == "app-cache-discovery")
    return deep_clean_item_priority(b) >= deep_clean_item_priority(a);
  if (a.rule_id == "zorv-preset:system_logs") return a.default_selected && b.default_selected;
  return false;
}

// Inode numbers are unique only within one file system, so the device number has to be part of the
// key.
std::string identity_text(const FileIdentity& id) {
  return "inode:" + std::to_string(id.dev) + ":" + std::to_string(id.ino);
}

// The order of the checks matters: an item dropped for its size, location or name does not claim
// its path, so a later offer of that path can still get in. The protection rules are asked after
// the claim, which spares the question for duplicates when no answer was passed in.
void admit_item(PlanDraft& draft, const Prefs& prefs, DeepCleanItem item,
                std::optional<bool> protected_by_rules = std::nullopt) {
  if (item.size_bytes == 0) return;
  // The program's own files (preferences, history, logs) are never offered.
  if (auto own = app_data_dir(); own && path_equal_or_under(acting_path(item), *own)) return;
  // Ids hash the path's text form. A name that is not valid UTF-8 shares that text with
  // its look-alikes, so a rebuilt plan could give its id to a sibling never shown.
  if (!is_valid_utf8(item.real_path)) return;
  if (!draft.seen_paths.insert(item.path).second) return;
  if (!protected_by_rules) protected_by_rules = is_protected_by_rules(acting_path(item), prefs);
  // The flag is only ever raised here: an item its source already marked protected stays so when
  // the rules do not match.
  if (*protected_by_rules) {
    item.is_protected = true;
    item.default_selected = false;
    item.requires_confirmation = true;
    item.reason += " 已被排除路径保护。";
  }
  for (auto& group : draft.groups) {
    if (group.id == item.group_id) {
      group.items.push_back(std::move(item));
      return;
    }
  }
}

}  // namespace

std::string path_identity_key(const std::string& path) {
  // Following links first gives a link and its target the same key, so they count as duplicates. A
  // dangling link fails here and is identified by its own inode in the next step.
  if (auto f = stat_facts(path)) return identity_text(f->id);
  if (auto f = lstat_facts(path)) return identity_text(f->id);
  if (auto c = resolve_canonical_path(path)) return *c;
  return path;
}

int deep_clean_item_priority(const DeepCleanItem& item) {
  if (!item.rule_id) return 15;
  const std::string& rule = *item.rule_id;
  if (rule == "app-cache-discovery") return 10;
  if (rule.starts_with("installer-artifact:")) return 25;
  if (rule.starts_with("zorv-preset:")) return 30;
  return 20;
}

void add_item_to_group(PlanDraft& draft, const Prefs& prefs, DeepCleanItem item) {
  // Example: once a cache folder is queued, an installer file of known size joins the queue
  // without a ticket instead of overtaking it.
  if (!draft.waiting.empty()) {
    draft.waiting.push_back(WaitingItem{std::move(item), std::nullopt});
    return;
  }
  admit_item(draft, prefs, std::move(item));
}

void add_measured_item(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env,
                       DeepCleanItem item, const std::string& path, std::uint64_t cap) {
  if (!env.folder_sizes) {
    item.size_bytes = env.measure(path, cap);
    add_item_to_group(draft, prefs, std::move(item));
    return;
  }
  // The ticket is the index of this measurement in the vector later given to settle_plan_draft, so
  // both must come from the same PlanFolderSizes.
  std::size_t ticket = env.folder_sizes->request(path, cap);
  draft.waiting.push_back(WaitingItem{std::move(item), ticket});
}

// Call this after the last source has run. An item queued later carries no answer, and admit_item
// then asks the rules itself.
void judge_waiting_items(PlanDraft& draft, const Prefs& prefs) {
  for (auto& w : draft.waiting)
    w.protected_by_rules = is_protected_by_rules(acting_path(w.item), prefs);
}

void settle_plan_draft(PlanDraft& draft, const Prefs& prefs,
                       const std::vector<std::uint64_t>& sizes) {
  auto waiting = std::move(draft.waiting);
  // A moved-from vector has no guaranteed content; clearing it ensures that later offers enter
  // directly instead of queueing again.
  draft.waiting.clear();
  for (auto& w : waiting) {
    // at() throws if a ticket lies outside the sizes, rather than reading a wrong value.
    if (w.size_ticket) w.item.size_bytes = sizes.at(*w.size_ticket);
    admit_item(draft, prefs, std::move(w.item), w.protected_by_rules);
  }
}

DeepCleanPlan finish_deep_clean_plan(std::vector<DeepCleanGroup> groups, std::string scanned_at) {
  // 1. One item per file identity; a later one replaces only with a higher priority.
  std::vector<DeepCleanItem> survivors;
  std::unordered_map<std::string, std::size_t> by_key;
  for (auto& group : groups) {
    for (auto& item : group.items) {
      std::string key = path_identity_key(acting_path(item));
      auto [it, inserted] = by_key.emplace(key, survivors.size());
      // If a discovered cache (10) and a preset (30) share a file, the preset takes over the slot
      // in survivors. With equal priorities the earlier item stays.
      if (inserted) {
        survivors.push_back(std::move(item));
      } else if (deep_clean_item_priority(item) > deep_clean_item_priority(survivors[it->second])) {
        survivors[it->second] = std::move(item);
      }
    }
    // The items have been moved from; the groups must be empty before step 3 fills them again.
    group.items.clear();
  }

  // 2. Items that would count other items twice; every item counts as the inner one,
  // dropped ones included.
  std::vector<bool> drop(survivors.size(), false);
  for (std::size_t a = 0; a < survivors.size(); ++a)
    for (std::size_t b = 0; b < survivors.size() && !drop[a]; ++b)
      if (a != b && is_container(survivors[a], survivors[b])) drop[a] = true;

  // 3. Placement.
  for (std::size_t i = 0; i < survivors.size(); ++i) {
    if (drop[i]) continue;
    for (auto& group : groups) {
      if (group.id == survivors[i].group_id) {
        group.items.push_back(std::move(survivors[i]));
        break;
      }
    }
  }

  // 4.–6. Order, totals, empty groups removed.
  DeepCleanPlan plan;
  plan.id = uuid_v4();
  plan.scanned_at = std::move(scanned_at);
  for (auto& group : groups) {
    if (group.items.empty()) continue;
    // Selected items come first, then larger ones, then labels in byte order; full ties keep the
    // order of survivors.
    std::stable_sort(group.items.begin(), group.items.end(),
                     [](const DeepCleanItem& x, const DeepCleanItem& y) {
                       if (x.default_selected != y.default_selected) return x.default_selected;
                       if (x.size_bytes != y.size_bytes) return x.size_bytes > y.size_bytes;
                       return x.label < y.label;
                     });
    for (const auto& item : group.items) {
      // Saturating sums stop at the largest value, where plain addition would wrap round to a
      // small total.
      group.total_bytes = saturating_add(group.total_bytes, item.size_bytes);
      if (item.default_selected) {
        group.selected_bytes = saturating_add(group.selected_bytes, item.size_bytes);
        ++plan.selected_count;
      }
      ++plan.item_count;
    }
    plan.total_bytes = saturating_add(plan.total_bytes, group.total_bytes);
    plan.selected_bytes = saturating_add(plan.selected_bytes, group.selected_bytes);
    plan.groups.push_back(std::move(group));
  }
  return plan;
}

}  // namespace pt
