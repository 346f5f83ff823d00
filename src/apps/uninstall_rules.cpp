/*
 * Turns the embedded rule texts into paths that exist on disk for one application. Loading starts
 * from the index: enabled entries are looked up, parsed strictly and kept when the ids agree.
 * Matching then goes rule by rule: the rule is tested against the application, its path templates
 * are filled in and validated, and paths found on disk become matches carrying the rule's texts
 * and flags. A set or path that fails along the way is left out while the others go on. No state
 * is kept between calls.
 */
#include "apps/uninstall_rules.hpp"

#include <sys/stat.h>

#include "apps/app_names.hpp"
#include "apps/path_guards.hpp"
#include "lib/rule_index.hpp"
#include "util/embedded_file.hpp"
#include "util/record_fields.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::string_view kUninstallDir = "uninstall/";
constexpr std::string_view kIndexFile = "index.json";

Result<AppUninstallPathRule> read_path_rule(const Json& value) {
  ObjectReader in(value, "struct AppUninstallPathRule");
  if (in.error()) return fail(*in.error());
  // Unknown keys are refused before the required fields are read, so a rule with both problems
  // reports the unknown key.
  if (auto e = in.deny_unknown({"path", "kind", "risk", "confidence", "defaultSelected",
                                "requiresConfirmation", "shared", "reason"}))
    return fail(*e);
  AppUninstallPathRule r;
  Status st;
  // The chain stops at the first field that cannot be read, and st still holds that field's error
  // for the return below. A new field needs an entry here and in the list of allowed keys above.
  if (!(st = read_required(in, "path", r.path, read_string)) ||
      !(st = read_required(in, "kind", r.kind, read_string)) ||
      !(st = read_required(in, "risk", r.risk, read_string)) ||
      !(st = read_required(in, "confidence", r.confidence, read_string)) ||
      !(st = read_required(in, "defaultSelected", r.default_selected, read_bool)) ||
      !(st = read_required(in, "requiresConfirmation", r.requires_confirmation, read_bool)) ||
      !(st = read_required(in, "shared", r.shared, read_bool)) ||
      !(st = read_required(in, "reason", r.reason, read_string)))
    return fail(st.error());
  return r;
}

Result<AppUninstallRule> read_rule(const Json& value) {
  ObjectReader in(value, "struct AppUninstallRule");
  if (in.error()) return fail(*in.error());
  if (auto e = in.deny_unknown({"id", "title", "bundleIds", "appNames", "paths"})) return fail(*e);
  AppUninstallRule r;
  Status st;
  if (!(st = read_required(in, "id", r.id, read_string)) ||
      !(st = read_required(in, "title", r.title, read_string)) ||
      !(st = read_required(in, "bundleIds", r.bundle_ids, read_string_list)) ||
      !(st = read_required(in, "appNames", r.app_names, read_string_list)) ||
      !(st = read_required(in, "paths", r.paths, list_of(read_path_rule))))
    return fail(st.error());
  return r;
}

Result<AppUninstallRuleSet> read_rule_set(const Json& value) {
  ObjectReader in(value, "struct AppUninstallRuleSet");
  if (in.error()) return fail(*in.error());
  if (auto e = in.deny_unknown({"id", "title", "version", "rules"})) return fail(*e);
  AppUninstallRuleSet s;
  Status st;
  if (!(st = read_required(in, "id", s.id, read_string)) ||
      !(st = read_required(in, "title", s.title, read_string)) ||
      !(st = read_required(in, "version", s.version, read_string)) ||
      !(st = read_required(in, "rules", s.rules, list_of(read_rule))))
    return fail(st.error());
  return s;
}

// One template token and the text that replaces it. The token views a string literal, while the
// value is owned, so the table outlives the locals it was built from.
struct Placeholder {
  std::string_view token;
  std::string value;
  bool is_name;  // must be usable as one path component
};

std::vector<Placeholder> placeholders(const AppBundleInfo& app, const std::string& home) {
  const std::string& id = app.bundleId;
  auto dot = id.rfind('.');
  // The part after the last dot: "com.acme.PhotoKit" gives "PhotoKit", and an identifier without a
  // dot is used whole.
  std::string last = dot == std::string::npos ? id : id.substr(dot + 1);
  std::string name = app_base_name(app.displayName);
  std::string no_spaces;
  // Drops hyphens and underscores as well as spaces, so a base name "Photo Kit-2" becomes
  // "PhotoKit2".
  for (char c : name)
    if (c != ' ' && c != '-' && c != '_') no_spaces += c;
  return {{"${home}", home, false},
          {"${bundleId}", id, true},
          {"${bundleLast}", last, true},
          {"${appName}", name, true},
          {"${appNameNoSpaces}", no_spaces, true},
          {"${appNameKebab}", replace_spaces(name, "-"), true},
          {"${appNameLower}", unicode_lower(name), true}};
}

// A path with an embedded NUL is refused first, because c_str() would end there for stat and a
// shorter, different path would be tested. stat follows links, so a link whose target is gone
// counts as missing.
bool exists(const std::string& path) {
  struct stat st {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0;
}

// Looks at the template, not the expanded path. ${home} is left out on purpose of the test: it
// says whose folder it is, not which application it belongs to.
bool names_application(const std::string& templ) {
  for (const char* token : {"${bundleId}", "${bundleLast}", "${appName}", "${appNameNoSpaces}",
                            "${appNameKebab}", "${appNameLower}"})
    if (templ.find(token) != std::string::npos) return true;
  return false;
}

// Compares without regard to case. Only a trailing "*" is a wildcard: "com.acme.*" matches
// "com.acme.photokit" but not "com.acme", since the dot stays in the prefix. A "*" elsewhere is
// compared literally.
bool matches_bundle_pattern(const AppUninstallRule& rule, const AppBundleInfo& app) {
  std::string id = unicode_lower(app.bundleId);
  for (const auto& pattern : rule.bundle_ids) {
    std::string p = unicode_lower(pattern);
    if (p.ends_with('*') ? id.starts_with(p.substr(0, p.size() - 1)) : id == p) return true;
  }
  return false;
}

}  // namespace

Result<AppUninstallRuleSet> parse_uninstall_rule_set(std::string_view text) {
  return read_json_text(text, read_rule_set);
}

std::optional<std::string_view> embedded_uninstall_rule_text(const std::string& file) {
  // Keeps the lookup to bare file names of the one folder; the index itself is not a rule set and
  // is never handed out as one.
  if (file == kIndexFile || file.find('/') != std::string::npos) return std::nullopt;
  return find_embedded(embedded_rule_files(), std::string(kUninstallDir) + file);
}

std::string_view embedded_uninstall_index_text() {
  auto text = find_embedded(embedded_rule_files(), std::string(kUninstallDir) + "index.json");
  return text ? *text : std::string_view();
}

// Without a readable index the result is empty. After that each entry stands alone: a disabled,
// absent, unparsable or mismatched set is skipped and the later ones still load.
std::vector<AppUninstallRuleSet> load_uninstall_rule_sets(std::string_view index_text,
                                                          const UninstallRuleTextLookup& lookup) {
  std::vector<AppUninstallRuleSet> out;
  auto index = parse_rule_index(index_text);
  if (!index) return out;
  for (const auto& ref : index->rulesets) {
    if (!ref.enabled) continue;
    auto text = lookup(ref.file);
    if (!text) continue;
    auto set = parse_uninstall_rule_set(*text);
    // The id inside the text must repeat the index entry's id, so a file listed under another
    // set's entry is not used.
    if (!set || set->id != ref.id) continue;
    out.push_back(std::move(*set));
  }
  return out;
}

std::vector<AppUninstallRuleSet> load_uninstall_rule_sets() {
  return load_uninstall_rule_sets(embedded_uninstall_index_text(), embedded_uninstall_rule_text);
}

// A rule with neither identifiers nor names applies to every application. Otherwise one hit is
// enough, identifiers first, then any listed name found inside the display name regardless of
// case: "photo" matches "Photo Kit".
bool uninstall_rule_applies(const AppUninstallRule& rule, const AppBundleInfo& app) {
  if (rule.bundle_ids.empty() && rule.app_names.empty()) return true;
  if (matches_bundle_pattern(rule, app)) return true;
  std::string name = unicode_lower(app.displayName);
  for (const auto& entry : rule.app_names)
    if (name.find(unicode_lower(entry)) != std::string::npos) return true;
  return false;
}

std::optional<std::string> expand_uninstall_template(const std::string& templ,
                                                     const AppBundleInfo& app,
                                                     const std::string& home) {
  auto values = placeholders(app, home);
  std::string out;
  for (std::size_t pos = 0; pos < templ.size();) {
    const Placeholder* hit = nullptr;
    // At most one token can match at a position: each ends with "}" and they all differ, so none
    // is a prefix of another and the order of the table does not matter.
    for (const auto& p : values)
      if (std::string_view(templ).substr(pos).starts_with(p.token)) hit = &p;
    // Text that starts no known token is copied byte by byte, including an unknown "${...}", which
    // stays in the result as written.
    if (!hit) {
      out += templ[pos++];
      continue;
    }
    // Checked only for tokens the template uses. A value such as "a/b" would add a folder level
    // and point the rule at another place, so the whole template is given up. The home folder is
    // exempt because it is a full path.
    if (hit->is_name && !is_single_path_component(hit->value)) return std::nullopt;
    out += hit->value;
    pos += hit->token.size();
  }
  // A truthy result is the refusal. The check runs on the finished text, since the fixed parts of
  // the template and the inserted values together make the path.
  if (validate_user_path(out)) return std::nullopt;
  return out;
}

std::optional<UninstallRuleMatch> expand_uninstall_path_rule(const AppUninstallPathRule& path_rule,
                                                             const AppUninstallRule& rule,
                                                             const AppUninstallRuleSet& set,
                                                             const AppBundleInfo& app,
                                                             const std::string& home,
                                                             const std::string& system_prefix) {
  // Validation happens here, before any prefix is put in front. With the prefix "/tmp/root", a
  // template "/Library/Acme" is looked up and reported as "/tmp/root/Library/Acme", while one
  // starting with ${home} is left alone.
  auto path = expand_uninstall_template(path_rule.path, app, home);
  if (!path) return std::nullopt;
  // Paths that do not start from the home folder are fixed system locations.
  if (!path_rule.path.starts_with("${home}") && !system_prefix.empty())
    path = system_prefix + *path;
  // A rule only says where data may be, so a path that is not there yields no match.
  if (!exists(*path)) return std::nullopt;
  UninstallRuleMatch m;
  m.path = *path;
  m.title = rule.title;
  m.kind = path_rule.kind;
  m.risk = path_rule.risk;
  m.confidence = path_rule.confidence;
  m.reason = path_rule.reason;
  m.evidence = {"匹配卸载规则: " + set.title + " / " + rule.title};
  m.rule_id = set.id + ":" + rule.id;
  m.rule_version = set.version;
  m.default_selected = path_rule.default_selected;
  m.requires_confirmation = path_rule.requires_confirmation;
  m.shared = path_rule.shared;
  return m;
}

std::vector<UninstallRuleMatch> match_uninstall_rules(const AppUninstallRuleSet& set,
                                                      const AppBundleInfo& app,
                                                      const std::string& home,
                                                      const std::string& system_prefix) {
  std::vector<UninstallRuleMatch> out;
  for (const auto& rule : set.rules) {
    if (!uninstall_rule_applies(rule, app)) continue;
    // The rule is already known to apply here. If it lists anything and no identifier pattern
    // matches, only an application name can have let it in. A rule with both lists empty is not
    // counted as a guess.
    bool by_name_only =
        !(rule.bundle_ids.empty() && rule.app_names.empty()) && !matches_bundle_pattern(rule, app);
    for (const auto& path_rule : rule.paths)
      if (auto m = expand_uninstall_path_rule(path_rule, rule, set, app, home, system_prefix)) {
        // Only the pre-selection is cleared; the match stays in the list for the user to choose. A
        // template that contains an application token keeps its own setting.
        if (by_name_only && !names_application(path_rule.path)) m->default_selected = false;
        out.push_back(std::move(*m));
      }
  }
  return out;
}

}  // namespace pt
