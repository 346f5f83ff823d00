#pragma once
// Loading and validating the embedded cleanup rules.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/rule_index.hpp"
#include "scanner/cleanup_rule.hpp"

namespace pt {

// Finds a rule-set text by its index file name.
using RuleTextLookup = std::function<Result<std::string_view>(const std::string& file)>;

// The embedded rule-set text of that exact file name, or "unknown ruleset file: {}".
Result<std::string_view> embedded_rule_text(const std::string& file);
// The embedded index text.
std::string_view embedded_rule_index_text();

Status validate_rule_patterns(const CleanupRule& rule, std::string_view field,
                              const std::string& pattern, bool is_paths_entry);
Status validate_rule_set(const RuleSet& set);
void flatten_rule_sets(const RuleSet& set, std::vector<LoadedRule>& out);

// Index and entry failures come back as they are; rule-set failures are collected and
// wrapped, and then no rule is returned at all.
Result<std::vector<LoadedRule>> load_cleanup_rules_from(std::string_view index_text,
                                                        const RuleTextLookup& lookup);
Result<std::vector<LoadedRule>> load_cleanup_rules();

}  // namespace pt
