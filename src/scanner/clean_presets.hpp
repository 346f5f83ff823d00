#pragma once
// The built-in table of twenty cleanup presets (rules/presets.json, embedded). Read by
// the scan (only the "app-cache" group reaches it) and by the one-click planner.
#include <string>
#include <string_view>
#include <vector>

#include "lib/safety.hpp"

namespace pt {

struct CleanPreset {
  std::string id;
  std::string title;
  std::string description;
  std::string internal_risk;  // "L1" or "L2"
  std::string safety;         // text; see `preset_safety`
  std::string group;
  std::vector<std::string> paths;  // relative to the home folder; may hold glob characters
  bool default_selected = false;
  bool requires_confirmation = false;

  bool operator==(const CleanPreset&) const = default;
};

// "safe" -> safe, "risky" -> risky, anything else -> careful.
Safety preset_safety(const CleanPreset& preset);

// Strict reader of a preset table text (an array of rows; unknown keys are errors).
Result<std::vector<CleanPreset>> parse_clean_presets(std::string_view text);
// The embedded table in its fixed order, parsed once.
const std::vector<CleanPreset>& clean_presets();

}  // namespace pt
