/*
 * Loads the cleanup rules in steps: the index is parsed and validated, then each enabled ruleset
 * it names is looked up, parsed, matched to its index id, validated and flattened into one list. A
 * fault in the index ends the load at once, while faults in rulesets are collected so that one
 * message names them together. The result is all or nothing: a single faulty ruleset fails the
 * load even when others were read.
 */
#include "scanner/load_cleanup_rules.hpp"

#include <set>

#include "scanner/rule_patterns.hpp"
#include "util/embedded_file.hpp"
#include "util/glob.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::string_view kCleanupDir = "cleanup/";
constexpr std::string_view kIndexFile = "index.json";

bool blank(const std::string& text) {
  return trim_white_space(text).empty();
}

std::string join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += sep;
    out += parts[i];
  }
  return out;
}

}  // namespace

Result<std::string_view> embedded_rule_text(const std::string& file) {
  // Only the rule-set files of the cleanup folder, never the index itself.
  if (file != kIndexFile && file.find('/') == std::string::npos) {
    if (auto text = find_embedded(embedded_rule_files(), std::string(kCleanupDir) + file))
      return *text;
  }
  // A refused name, such as the index or one with a slash, gives the same error as a file that
  // does not exist.
  return fail("unknown ruleset file: " + file);
}

std::string_view embedded_rule_index_text() {
  auto text = find_embedded(embedded_rule_files(), std::string(kCleanupDir) + "index.json");
  // A missing index becomes an empty text, which is left to the index parser to judge.
  return text ? *text : std::string_view();
}

// Checks a single pattern, with outer white space ignored. Only "paths" entries must be anchored:
// "~/Library/x" and "/tmp/x" pass, while "Library/x" and "~name/x" do not. An include or exclude
// pattern such as "*.log" may be relative.
Status validate_rule_patterns(const CleanupRule& rule, std::string_view field,
                              const std::string& pattern, bool is_paths_entry) {
  const std::string prefix = "rule " + rule.id + " " + std::string(field);
  std::string trimmed = trim_white_space(pattern);
  if (trimmed.empty()) return fail(prefix + " contains an empty pattern");
  // A std::string can carry a null byte, but a C path function would take it as the end of the
  // path.
  if (trimmed.find('\0') != std::string::npos) return fail(prefix + " contains a null byte");
  if (is_paths_entry &&
      !(trimmed == "~" || trimmed == "/" || trimmed.starts_with("~/") || trimmed.starts_with("/")))
    return fail(prefix + " pattern must start with / or ~/: " + pattern);
  // Compiled only to learn whether the glob is valid; the compiled pattern is dropped.
  auto compiled = GlobPattern::compile(normalize_pattern_path(trimmed));
  if (!compiled) return fail(prefix + " invalid glob " + pattern + ": " + compiled.error());
  return {};
}

// Returns the first fault found, so a ruleset with several faults shows them one at a time.
Status validate_rule_set(const RuleSet& set) {
  if (blank(set.title)) return fail("ruleset " + set.id + " title is empty");
  if (blank(set.version)) return fail("ruleset " + set.id + " version is empty");
  if (set.rules.empty()) return fail("ruleset " + set.id + " has no rules");
  // Ids are compared within this ruleset only and without trimming, so "a" and "a " count as
  // different.
  std::set<std::string> ids;
  for (const auto& rule : set.rules) {
    if (!ids.insert(rule.id).second)
      return fail("ruleset " + set.id + " duplicate rule id: " + rule.id);
    if (blank(rule.id)) return fail("ruleset " + set.id + " has rule with empty id");
    const std::string r = "rule " + rule.id;
    if (blank(rule.title)) return fail(r + " title is empty");
    if (blank(rule.category)) return fail(r + " category is empty");
    if (rule.paths.empty()) return fail(r + " has no paths");
    for (const auto& p : rule.paths)
      if (auto st = validate_rule_patterns(rule, "paths", p, true); !st) return st;
    for (const auto& p : rule.include)
      if (auto st = validate_rule_patterns(rule, "include", p, false); !st) return st;
    for (const auto& p : rule.exclude)
      if (auto st = validate_rule_patterns(rule, "exclude", p, false); !st) return st;
    if (blank(rule.description)) return fail(r + " description is empty");
    // The next three tests limit what may be selected without the user's doing: the rule must have
    // the recommended risk, need no confirmation and be regenerable.
    if (rule.default_selected && rule.user_risk != UserRisk::recommended)
      return fail(r + " cannot be default selected with user risk " +
                  std::string(user_risk_display_name(rule.user_risk)));
    if (rule.default_selected && rule.requires_confirmation)
      return fail(r + " cannot be default selected while requiring confirmation");
    if (rule.default_selected && !rule.regenerable)
      return fail(r + " cannot be default selected unless it is regenerable");
    // Together with the tests above, this means that a rule in remove mode can never be selected
    // by default.
    if (rule.cleanup_mode == CleanupMode::remove && !rule.requires_confirmation)
      return fail(r + " permanent delete mode requires confirmation");
  }
  return {};
}

// Copies the ruleset's version into each rule, since the flat list no longer shows which set a
// rule came from.
void flatten_rule_sets(const RuleSet& set, std::vector<LoadedRule>& out) {
  for (const auto& rule : set.rules) out.push_back(LoadedRule{set.version, rule});
}

Result<std::vector<LoadedRule>> load_cleanup_rules_from(std::string_view index_text,
                                                        const RuleTextLookup& lookup) {
  auto index = parse_rule_index(index_text);
  if (!index) return fail("rules index parse failed: " + index.error());
  if (auto st = validate_rule_index(*index); !st) return fail(st.error());

  std::vector<LoadedRule> rules;
  std::vector<std::string> errors;
  for (const auto& ref : index->rulesets) {
    // A disabled ruleset is not even looked up, so faults in its file do not fail the load.
    if (!ref.enabled) continue;
    auto text = lookup(ref.file);
    if (!text) {
      errors.push_back("ruleset " + ref.id + " source failed: " + text.error());
      continue;
    }
    auto set = parse_rule_set(*text);
    if (!set) {
      errors.push_back("ruleset " + ref.id + " parse failed: " + set.error());
      continue;
    }
    // The file's own id must match the index, which catches an entry that points to the wrong
    // file.
    if (set->id != ref.id) {
      errors.push_back("ruleset id mismatch: index=" + ref.id + " file=" + set->id);
      continue;
    }
    if (auto st = validate_rule_set(*set); !st) {
      errors.push_back(st.error());
      continue;
    }
    flatten_rule_sets(*set, rules);
  }
  if (errors.empty()) return rules;
  // The opening words tell whether any rule was loaded. With two good rulesets and one that cannot
  // be parsed, the message starts with "cleanup rules failed validation", and the two good ones
  // are discarded.
  return fail(
      (rules.empty() ? "cleanup rules failed to load: " : "cleanup rules failed validation: ") +
      join(errors, "; "));
}

Result<std::vector<LoadedRule>> load_cleanup_rules() {
  return load_cleanup_rules_from(embedded_rule_index_text(), embedded_rule_text);
}

}  // namespace pt
