#pragma once
// An index of embedded rule sets: which files to load, in which order. Shared by the
// cleanup rules and the uninstall rules.
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace pt {

struct RuleSetRef {
  std::string id;
  std::string file;  // bare "*.json" name
  bool enabled = false;

  bool operator==(const RuleSetRef&) const = default;
};

struct RuleIndex {
  std::string version;
  std::vector<RuleSetRef> rulesets;

  bool operator==(const RuleIndex&) const = default;
};

// Strict: unknown keys, duplicate keys and trailing text are errors.
Result<RuleIndex> parse_rule_index(std::string_view text);
// The index and entry checks, disabled entries included; the first failure's text.
Status validate_rule_index(const RuleIndex& index);

}  // namespace pt
