#pragma once
// How items enter a one-click plan and how the plan is finished once every source
// has run: de-duplication by file identity, container items dropped, placement,
// ordering, totals.
#include <string>
#include <unordered_set>
#include <vector>

#include "clean_plan/deep_clean_plan.hpp"

namespace pt {

struct Prefs;

// "inode:{dev}:{ino}" following links, else of the path itself, else the canonical
// path text, else the path's own text.
std::string path_identity_key(const std::string& path);

// By rule: "app-cache-discovery" 10, none 15, other 20, "installer-artifact:…" 25,
// "zorv-preset:…" 30.
int deep_clean_item_priority(const DeepCleanItem& item);

// The groups being filled and the path texts already claimed (the first claim wins).
struct PlanDraft {
  std::vector<DeepCleanGroup> groups = make_deep_clean_groups();
  std::unordered_set<std::string> seen_paths;
};

// The only way an item enters a plan: size 0, an already claimed path and anything in
// the program's own data folder are dropped; a protected path is kept but marked
// protected, unselected, needing confirmation, with "{reason} 已被排除路径保护。".
void add_item_to_group(PlanDraft& draft, const Prefs& prefs, DeepCleanItem item);

DeepCleanPlan finish_deep_clean_plan(std::vector<DeepCleanGroup> groups, std::string scanned_at);

}  // namespace pt
