#pragma once
// How items enter a one-click plan and how the plan is finished once every source
// has run: de-duplication by file identity, container items dropped, placement,
// ordering, totals.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "clean_plan/deep_clean_plan.hpp"
#include "clean_plan/plan_environment.hpp"

namespace pt {

struct Prefs;

// "inode:{dev}:{ino}" following links, else of the path itself, else the canonical
// path text, else the path's own text.
std::string path_identity_key(const std::string& path);

// By rule: "app-cache-discovery" 10, none 15, other 20, "installer-artifact:…" 25,
// "zorv-preset:…" 30.
int deep_clean_item_priority(const DeepCleanItem& item);

// An item offered while folder sizes are being measured.
struct WaitingItem {
  DeepCleanItem item;
  std::optional<std::size_t> size_ticket;  // none: its size was known when offered
  std::optional<bool> protected_by_rules;  // set: is_protected_by_rules already asked
};

// The groups being filled and the path texts already claimed (the first claim wins).
struct PlanDraft {
  std::vector<DeepCleanGroup> groups = make_deep_clean_groups();
  std::unordered_set<std::string> seen_paths;
  // Items waiting for sizes, in the order offered; settle_plan_draft lets them in.
  std::vector<WaitingItem> waiting;
};

// The only way an item enters a plan: size 0, an already claimed path and anything in
// the program's own data folder are dropped; a protected path is kept but marked
// protected, unselected, needing confirmation, with "{reason} 已被排除路径保护。".
// While items wait for sizes, a new one waits behind them, so the first claim of a
// path stays the first offered.
void add_item_to_group(PlanDraft& draft, const Prefs& prefs, DeepCleanItem item);

// `item` sized by measuring `path` with `cap`: at once, unless the environment has
// folder sizes under way; then the measure is requested there and the item waits.
void add_measured_item(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env,
                       DeepCleanItem item, const std::string& path, std::uint64_t cap);

// Asks is_protected_by_rules for every waiting item while the sizes are still being
// measured (the answer needs no size), so letting them in only reads the answers.
void judge_waiting_items(PlanDraft& draft, const Prefs& prefs);

// Lets the waiting items in, in the order offered, with their sizes by ticket.
void settle_plan_draft(PlanDraft& draft, const Prefs& prefs,
                       const std::vector<std::uint64_t>& sizes);

DeepCleanPlan finish_deep_clean_plan(std::vector<DeepCleanGroup> groups, std::string scanned_at);

}  // namespace pt
