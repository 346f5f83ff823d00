#pragma once
// The embedded uninstall rules: where a few application families keep data their
// names do not reveal. Read strictly; a text that does not load contributes nothing.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/app_bundle_info.hpp"
#include "util/result.hpp"

namespace pt {

struct AppUninstallPathRule {
  std::string path;
  std::string kind;
  std::string risk;
  std::string confidence;
  bool default_selected = false;
  bool requires_confirmation = true;
  bool shared = false;
  std::string reason;

  bool operator==(const AppUninstallPathRule&) const = default;
};

struct AppUninstallRule {
  std::string id;
  std::string title;
  std::vector<std::string> bundle_ids;
  std::vector<std::string> app_names;
  std::vector<AppUninstallPathRule> paths;

  bool operator==(const AppUninstallRule&) const = default;
};

struct AppUninstallRuleSet {
  std::string id;
  std::string title;
  std::string version;
  std::vector<AppUninstallRule> rules;

  bool operator==(const AppUninstallRuleSet&) const = default;
};

struct UninstallRuleMatch {
  std::string path;
  std::string title;
  std::string kind;
  std::string risk;
  std::string confidence;
  std::string reason;
  std::vector<std::string> evidence;
  std::string rule_id;
  std::string rule_version;
  bool default_selected = false;
  bool requires_confirmation = true;
  bool shared = false;
};

// Strict: every field required, no unknown or repeated field, nothing after the value.
Result<AppUninstallRuleSet> parse_uninstall_rule_set(std::string_view text);

// Embedded texts of the uninstall folder by bare file name; none for any other name.
using UninstallRuleTextLookup = std::function<std::optional<std::string_view>(const std::string&)>;
std::optional<std::string_view> embedded_uninstall_rule_text(const std::string& file);
std::string_view embedded_uninstall_index_text();

// The enabled sets that parse and carry their index entry's id, in index order.
std::vector<AppUninstallRuleSet> load_uninstall_rule_sets(std::string_view index_text,
                                                          const UninstallRuleTextLookup& lookup);
std::vector<AppUninstallRuleSet> load_uninstall_rule_sets();

bool uninstall_rule_applies(const AppUninstallRule& rule, const AppBundleInfo& app);

// The template with the seven placeholders put in, in one pass (inserted text is never
// scanned again); none when a used name value is not one path component or the result
// is not a valid absolute path without "..".
std::optional<std::string> expand_uninstall_template(const std::string& templ,
                                                     const AppBundleInfo& app,
                                                     const std::string& home);

// `system_prefix` moves the rules' fixed system paths (those not under ${home}).
std::optional<UninstallRuleMatch> expand_uninstall_path_rule(const AppUninstallPathRule& path_rule,
                                                             const AppUninstallRule& rule,
                                                             const AppUninstallRuleSet& set,
                                                             const AppBundleInfo& app,
                                                             const std::string& home,
                                                             const std::string& system_prefix = "");

// A rule matched only through its app names, whose paths name no part of the
// application, is a guess: its matches are not pre-selected.
std::vector<UninstallRuleMatch> match_uninstall_rules(const AppUninstallRuleSet& set,
                                                      const AppBundleInfo& app,
                                                      const std::string& home,
                                                      const std::string& system_prefix = "");

}  // namespace pt
