/*
 * Builds an item whose id comes from the lossy UTF-8 text, so paths differing only in invalid
 * bytes can share one; real_path keeps the bytes.
 */
#include "clean_plan/plan_sources.hpp"

#include "scanner/path_facts.hpp"
#include "util/app_paths.hpp"
#include "util/text.hpp"

namespace pt {

DeepCleanItem make_plan_candidate(const std::string& path) {
  DeepCleanItem item;
  item.path = lossy_utf8(path);
  item.real_path = path;
  item.id = deep_clean_item_id(item.path);
  item.display_path = display_path(path);
  item.meta = collect_path_facts(path);
  item.rule_version = kPlannerRuleVersion;
  return item;
}

}  // namespace pt
