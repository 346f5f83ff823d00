#pragma once
// Cleanup rule sets: records, enumerations and the strict reader (unknown keys are
// errors, unlike the scan records).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.hpp"

namespace pt {

enum class MatchType { file, directory, both };
enum class CleanupMode { trash, remove };  // "trash", "delete"
enum class UserRisk { recommended, needs_review, high_risk, not_recommended };
enum class InternalRisk { l1, l2, l3, l4, l5 };

std::string_view cleanup_mode_text(CleanupMode value);
std::string_view user_risk_text(UserRisk value);
// "Recommended", "NeedsReview", "HighRisk", "NotRecommended": used in messages.
std::string_view user_risk_display_name(UserRisk value);
std::string_view internal_risk_text(InternalRisk value);

struct RuleMatchConfig {
  MatchType type = MatchType::both;
  std::uint64_t min_age_days = 0;
  std::uint64_t min_size_bytes = 0;

  bool operator==(const RuleMatchConfig&) const = default;
};

struct CleanupRule {
  std::string id;
  std::string title;
  std::string category;
  std::vector<std::string> paths;
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  RuleMatchConfig match;
  InternalRisk internal_risk = InternalRisk::l1;
  UserRisk user_risk = UserRisk::recommended;
  bool default_selected = false;
  bool requires_confirmation = false;
  CleanupMode cleanup_mode = CleanupMode::trash;
  bool regenerable = false;
  std::string description;
  std::string ai_hint;

  bool operator==(const CleanupRule&) const = default;
};

struct RuleSet {
  std::string id;
  std::string title;
  std::string version;
  std::vector<CleanupRule> rules;
};

// A rule with the version of the set it came from.
struct LoadedRule {
  std::string version;
  CleanupRule rule;
};

// Strict: unknown keys, duplicate keys and trailing text are errors.
Result<RuleSet> parse_rule_set(std::string_view text);

}  // namespace pt
