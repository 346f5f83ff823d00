#pragma once
// Rule annotation: the first matching rule gives an item its judgement; an item in an
// area that a rule of its category excludes is shown for review only.
#include <string>
#include <vector>

#include "scanner/cleanup_rule.hpp"
#include "scanner/scan_result.hpp"

namespace pt {

inline constexpr const char* kDeniedReason =
    "该路径位于规则 denylist 中，只展示用于人工复核，不会自动清理。";

// Annotates in place and recomputes each category's selected size; does nothing when
// either list is empty.
void apply_cleanup_rules(std::vector<Category>& categories, const std::vector<LoadedRule>& rules);

}  // namespace pt
