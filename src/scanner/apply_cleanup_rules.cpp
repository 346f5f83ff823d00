/*
 * Judges each item by the cleanup rules of its category. The item's path is expanded and its type
 * looked up once, then the rules are tried in list order and the first that takes the item writes
 * its judgement. Only when none does is the item checked for lying in an excluded area, which
 * marks it risky and unselected. Items that neither step touches keep what the scanner gave them,
 * and the selected size is summed after all items are settled.
 */
#include "scanner/apply_cleanup_rules.hpp"

#include <sys/stat.h>

#include <optional>

#include "scanner/rule_patterns.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

enum class PathType { file, directory, neither };

PathType stat_type(const std::string& path) {
  struct stat st {};
  // An embedded null byte would cut the C string short and look up a different path. Links are
  // followed, so a link to a folder counts as a directory.
  if (path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0)
    return PathType::neither;
  if (S_ISREG(st.st_mode)) return PathType::file;
  if (S_ISDIR(st.st_mode)) return PathType::directory;
  return PathType::neither;
}

bool type_ok(MatchType wanted, PathType actual) {
  switch (wanted) {
    case MatchType::file:
      return actual == PathType::file;
    case MatchType::directory:
      return actual == PathType::directory;
    case MatchType::both:
      break;
  }
  // Even `both` needs a regular file or a directory; a vanished path or a socket satisfies no
  // rule.
  return actual != PathType::neither;
}

// `path` relative to the literal rule path `base`, components joined by "/"; none when
// `path` is not equal to or under it.
std::optional<std::string> relative_to(const std::string& path, const std::string& base) {
  // Compares whole components: "/a/b/c/d" against "/a/b" gives "c/d", equal paths give an empty
  // string, and "/a/bc" is not under "/a/b".
  auto p = path_components(path);
  auto b = path_components(base);
  if (b.empty() || b.size() > p.size()) return std::nullopt;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (p[i] != b[i]) return std::nullopt;
  std::string rest;
  for (std::size_t i = b.size(); i < p.size(); ++i) {
    if (!rest.empty()) rest += '/';
    rest += p[i];
  }
  return normalize_separators(rest);
}

bool include_passes(const CleanupRule& rule, const std::string& rule_path, const std::string& p) {
  if (rule.include.empty()) return true;
  for (const auto& entry : rule.include)
    if (entry == "**/*") return true;
  std::optional<std::string> relative;
  std::string r = trim_white_space(rule_path);
  // A rule path with glob characters offers no fixed base, so relative include entries can't match
  // for it; absolute and "~" entries are still tested against the full path.
  if (!has_glob_chars(r)) relative = relative_to(p, strip_glob_suffix(r));
  for (const auto& raw : rule.include) {
    std::string entry = trim_white_space(raw);
    if (entry == "**" || entry == "**/*") return true;
    if (entry == "~" || entry.starts_with("~/") || entry.starts_with("/")) {
      if (path_matches_pattern(p, entry)) return true;
    } else if (relative && glob_matches(*relative, normalize_separators(entry))) {
      return true;
    }
  }
  return false;
}

bool rule_takes(const CleanupRule& rule, const Category& category, const CleanItem& item,
                const std::string& p, PathType type) {
  if (rule.category != category.id) return false;
  // The limits are inclusive: an item exactly at the minimum age and size passes.
  if (item.days_ago < rule.match.min_age_days || item.size < rule.match.min_size_bytes)
    return false;
  if (!type_ok(rule.match.type, type)) return false;
  // An exclusion rejects the item for this rule only; a later rule may still take it.
  for (const auto& pattern : rule.exclude)
    if (path_matches_pattern(p, pattern)) return false;
  // The include list is judged against the same rule path that matched, and a failure there still
  // lets the next rule path be tried.
  for (const auto& rule_path : rule.paths)
    if (path_matches_pattern(p, rule_path) && include_passes(rule, rule_path, p)) return true;
  return false;
}

// Age, size, type and include list play no part here, so an item too young for a rule is still
// denied when it lies in that rule's excluded area.
bool denied(const std::vector<LoadedRule>& rules, const Category& category, const std::string& p) {
  for (const auto& loaded : rules) {
    const auto& rule = loaded.rule;
    if (rule.category != category.id) continue;
    bool in_path = false;
    for (const auto& rule_path : rule.paths)
      in_path = in_path || path_matches_pattern(p, rule_path);
    if (!in_path) continue;
    for (const auto& pattern : rule.exclude)
      if (path_matches_pattern(p, pattern)) return true;
  }
  return false;
}

Safety safety_for(UserRisk risk) {
  switch (risk) {
    case UserRisk::recommended:
      return Safety::safe;
    case UserRisk::needs_review:
      return Safety::careful;
    case UserRisk::high_risk:
    case UserRisk::not_recommended:
      break;
  }
  return Safety::risky;
}

void apply_rule(const LoadedRule& loaded, CleanItem& item) {
  const auto& r = loaded.rule;
  item.rule_id = r.id;
  item.rule_version = loaded.version;
  item.internal_risk = std::string(internal_risk_text(r.internal_risk));
  item.user_risk = std::string(user_risk_text(r.user_risk));
  item.default_selected = r.default_selected;
  item.requires_confirmation = r.requires_confirmation;
  item.cleanup_mode = std::string(cleanup_mode_text(r.cleanup_mode));
  item.regenerable = r.regenerable;
  item.rule_description = r.description;
  item.rule_ai_hint = r.ai_hint;
  item.reason = r.description;
  // Preselection needs both conditions: a rule with default_selected and needs_review leaves
  // default_selected true but the item unselected and careful.
  item.selected = r.default_selected && r.user_risk == UserRisk::recommended;
  item.safety = safety_for(r.user_risk);
}

// Leaves the rule id and version alone, since no rule has taken the item.
void deny(CleanItem& item) {
  item.selected = false;
  item.safety = Safety::risky;
  item.user_risk = "highRisk";
  item.default_selected = false;
  item.requires_confirmation = true;
  item.reason = kDeniedReason;
}

}  // namespace

void apply_cleanup_rules(std::vector<Category>& categories, const std::vector<LoadedRule>& rules) {
  if (categories.empty() || rules.empty()) return;
  for (auto& category : categories) {
    for (auto& item : category.items) {
      const std::string p = expand_tilde(item.path);
      const PathType type = stat_type(p);
      const LoadedRule* chosen = nullptr;
      for (const auto& loaded : rules) {
        if (rule_takes(loaded.rule, category, item, p, type)) {
          chosen = &loaded;
          break;
        }
      }
      // A rule that takes the item outranks another rule's exclusion, because denial is looked at
      // only when nothing was chosen.
      if (chosen) {
        apply_rule(*chosen, item);
      } else if (denied(rules, category, p)) {
        deny(item);
      }
    }
    std::uint64_t selected = 0;
    // The saturating sum stops at the largest value instead of wrapping round to a small one.
    for (const auto& item : category.items)
      if (item.selected) selected = saturating_add(selected, item.size);
    category.selected_size = selected;
  }
}

}  // namespace pt
