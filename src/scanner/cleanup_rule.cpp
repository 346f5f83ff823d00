/*
 * Reads cleanup rule sets from JSON text and turns the rule enums back into text. Parsing goes
 * from the set to its rules to each rule's match block, and every level refuses unknown keys
 * before it reads values; the first error ends the parse, so a caller gets a whole set or none.
 * The name arrays serve both directions, reading and writing, which keeps the two in agreement.
 */
#include "scanner/cleanup_rule.hpp"

#include "util/enum_text.hpp"
#include "util/record_fields.hpp"

namespace pt {
namespace {

// The position of a name is the numeric value of its enumerator, so these arrays must follow the
// order of the enums in the header. Swapping two names would silently change the meaning of rules.
constexpr std::string_view kMatchTypes[] = {"file", "directory", "both"};
constexpr std::string_view kCleanupModes[] = {"trash", "delete"};
constexpr std::string_view kUserRisks[] = {"recommended", "needsReview", "highRisk",
                                           "notRecommended"};
// Runs parallel to `kUserRisks`: the same index gives "needsReview" there and "NeedsReview" here.
// A new risk needs an entry in both.
constexpr std::string_view kUserRiskNames[] = {"Recommended", "NeedsReview", "HighRisk",
                                               "NotRecommended"};
constexpr std::string_view kInternalRisks[] = {"L1", "L2", "L3", "L4", "L5"};

// Builds a reader for one enum from its name array, in the form the field readers take as their
// last argument. The array size is deduced, so adding a name needs no change here.
template <class E, std::size_t N>
auto enum_reader(const std::string_view (&names)[N]) {
  // Holds the array by reference, which works because the arrays above live as long as the
  // program; a local array would leave the reader dangling.
  return [&names](const Json& value) {
    return read_enum<E>(value, std::span<const std::string_view>(names));
  };
}

const auto read_match_type = enum_reader<MatchType>(kMatchTypes);
const auto read_cleanup_mode = enum_reader<CleanupMode>(kCleanupModes);
const auto read_user_risk = enum_reader<UserRisk>(kUserRisks);
const auto read_internal_risk = enum_reader<InternalRisk>(kInternalRisks);

Result<RuleMatchConfig> read_match(const Json& value) {
  ObjectReader in(value, "struct RuleMatchConfig");
  if (auto e = in.deny_unknown({"type", "minAgeDays", "minSizeBytes"})) return fail(*e);
  RuleMatchConfig m;
  Status st;
  // A missing key takes the default given here, so an empty match block accepts files and
  // directories of any age and size. These defaults repeat the one for a whole missing block in
  // `read_rule`, which is a default-built config.
  if (!(st = read_or_default(in, "type", m.type, MatchType::both, read_match_type)) ||
      !(st = read_or_default(in, "minAgeDays", m.min_age_days, std::uint64_t{0}, read_u64)) ||
      !(st = read_or_default(in, "minSizeBytes", m.min_size_bytes, std::uint64_t{0}, read_u64)))
    return fail(st.error());
  return m;
}

Result<CleanupRule> read_rule(const Json& value) {
  ObjectReader in(value, "struct CleanupRule");
  if (auto e =
          in.deny_unknown({"id", "title", "category", "paths", "include", "exclude", "match",
                           "internalRisk", "userRisk", "defaultSelected", "requiresConfirmation",
                           "cleanupMode", "regenerable", "description", "aiHint"}))
    return fail(*e);
  CleanupRule r;
  Status st;
  using Strings = std::vector<std::string>;
  // Risk, selection, confirmation and cleanup mode are required, so a rule cannot leave them to a
  // default; only the filters and the hint may be left out. The first failing field stops the
  // chain and its error is returned.
  if (!(st = read_required(in, "id", r.id, read_string)) ||
      !(st = read_required(in, "title", r.title, read_string)) ||
      !(st = read_required(in, "category", r.category, read_string)) ||
      !(st = read_required(in, "paths", r.paths, read_string_list)) ||
      !(st = read_or_default(in, "include", r.include, Strings{}, read_string_list)) ||
      !(st = read_or_default(in, "exclude", r.exclude, Strings{}, read_string_list)) ||
      !(st = read_or_default(in, "match", r.match, RuleMatchConfig{}, read_match)) ||
      !(st = read_required(in, "internalRisk", r.internal_risk, read_internal_risk)) ||
      !(st = read_required(in, "userRisk", r.user_risk, read_user_risk)) ||
      !(st = read_required(in, "defaultSelected", r.default_selected, read_bool)) ||
      !(st = read_required(in, "requiresConfirmation", r.requires_confirmation, read_bool)) ||
      !(st = read_required(in, "cleanupMode", r.cleanup_mode, read_cleanup_mode)) ||
      !(st = read_required(in, "regenerable", r.regenerable, read_bool)) ||
      !(st = read_required(in, "description", r.description, read_string)) ||
      !(st = read_or_default(in, "aiHint", r.ai_hint, std::string{}, read_string)))
    return fail(st.error());
  return r;
}

}  // namespace

std::string_view cleanup_mode_text(CleanupMode value) {
  // Indexes without a range check: the value must be one of the named enumerators, such as those
  // the readers above produce. Index 0 gives "trash".
  return kCleanupModes[static_cast<int>(value)];
}

std::string_view user_risk_text(UserRisk value) {
  return kUserRisks[static_cast<int>(value)];
}

std::string_view user_risk_display_name(UserRisk value) {
  return kUserRiskNames[static_cast<int>(value)];
}

std::string_view internal_risk_text(InternalRisk value) {
  return kInternalRisks[static_cast<int>(value)];
}

Result<RuleSet> parse_rule_set(std::string_view text) {
  auto parsed = parse_json_text(text);
  // Malformed text ends here with the parser's error, before any field is looked at.
  if (!parsed) return fail(parsed.error());
  ObjectReader in(*parsed, "struct RuleSet");
  if (auto e = in.deny_unknown({"id", "title", "version", "rules"})) return fail(*e);
  RuleSet set;
  Status st;
  // The rules are read last, each through `read_rule`, so a missing id, title or version is
  // reported before an error inside a rule.
  if (!(st = read_required(in, "id", set.id, read_string)) ||
      !(st = read_required(in, "title", set.title, read_string)) ||
      !(st = read_required(in, "version", set.version, read_string)) ||
      !(st = read_required(in, "rules", set.rules, list_of(read_rule))))
    return fail(st.error());
  return set;
}

}  // namespace pt
