/*
 * Builds the uninstall plan of one application. After the application's path passes its checks,
 * the bundle and then related paths from several searches (user data, system folders, rule sets,
 * receipts, Homebrew casks) are turned into classified and measured candidates. They are reduced
 * to one per path text, marked where another application owns the same data, sorted and totalled,
 * in that order, since each step relies on the one before. Nothing on disk is changed; the
 * execution builds the plan again and selects from it by id.
 */
#include "apps/uninstall_plan.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>

#include "apps/app_data_paths.hpp"
#include "apps/app_folders.hpp"
#include "apps/app_names.hpp"
#include "apps/apps_home.hpp"
#include "apps/bundle_reader.hpp"
#include "apps/crash_reports.hpp"
#include "apps/installed_apps.hpp"
#include "apps/path_guards.hpp"
#include "apps/reserved_folders.hpp"
#include "apps/shallow_walk.hpp"
#include "apps/uninstall_classify.hpp"
#include "apps/uninstall_rules.hpp"
#include "apps/uninstall_size.hpp"
#include "apps/vendor_product_folders.hpp"
#include "apps/walk_entry_tests.hpp"
#include "lib/exclusions.hpp"
#include "lib/prefs.hpp"
#include "util/byte_path.hpp"
#include "util/path_parts.hpp"
#include "util/saturating.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// The NUL test comes first because c_str() would cut the path there, and stat would answer for a
// different one.
bool exists(const std::string& path) {
  struct stat st {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

// Lets comparisons go on with the path as given when it cannot be resolved, for instance because
// it does not exist.
std::string canonical_or_self(const std::string& path) {
  return canonical_path(path).value_or(path);
}

// A bundle inside another bundle belongs to that one: no component between the
// applications folder and the last one may end in ".app".
bool nested_in_bundle(const std::string& canonical, const std::string& folder) {
  // The folder must be a prefix of the canonical path, since its component count is where the loop
  // starts. With /Applications, /Applications/A.app/Contents/B.app is nested because of A.app,
  // while /Applications/Tools/B.app is not: the last component is left out by i + 1.
  auto parts = path_components(canonical);
  auto base = path_components(folder);
  for (std::size_t i = base.size(); i + 1 < parts.size(); ++i) {
    auto ext = path_extension(parts[i]);
    if (ext && ascii_lower(*ext) == "app") return true;
  }
  return false;
}

// Appends the walked entries of the folder that pass the test; a missing folder adds nothing.
void walk_into(std::vector<std::string>& out, const std::string& folder,
               bool (*test)(const WalkEntry&, std::string_view), std::string_view text) {
  if (!is_folder(folder)) return;
  for (const auto& entry : walk_shallow(folder, 1, 1))
    if (test(entry, text)) out.push_back(entry.path);
}

// Known data folders whose names do not follow from the application's own name or identifier. They
// are relative to the home folder, and only those that exist are returned.
std::vector<std::string> special_data_folders(const std::string& home, const AppBundleInfo& app) {
  std::vector<std::string> rel;
  std::string d = unicode_lower(app.displayName);
  std::string b = unicode_lower(app.bundleId);
  if (d.find("xcode") != std::string::npos ||
      (b.find("apple") != std::string::npos && b.find("xcode") != std::string::npos))
    rel.insert(
        rel.end(),
        {"Library/Developer/Xcode/DerivedData", "Library/Developer/Xcode/iOS DeviceSupport",
         "Library/Developer/Xcode/macOS DeviceSupport",
         "Library/Developer/Xcode/watchOS DeviceSupport",
         "Library/Developer/Xcode/tvOS DeviceSupport", "Library/Developer/Xcode/xrOS DeviceSupport",
         "Library/Developer/CoreSimulator/Caches", ".Xcode"});
  if (b.find("microsoft") != std::string::npos && b.find("vscode") != std::string::npos) {
    rel.insert(rel.end(), {"Library/Caches/com.microsoft.VSCode.ShipIt",
                           "Library/Caches/com.microsoft.VSCodeInsiders.ShipIt"});
    // An Insiders identifier contains "vscode" too, so it passes the outer test; the inner one
    // keeps it from claiming the stable edition's .vscode folder, and the other way round.
    if (b.find("insiders") != std::string::npos)
      rel.insert(rel.end(), {".vscode-insiders", "Library/Application Support/Code - Insiders",
                             "Library/Caches/com.microsoft.VSCodeInsiders"});
    else
      rel.insert(rel.end(), {".vscode", "Library/Application Support/Code",
                             "Library/Caches/com.microsoft.VSCode"});
  }
  if (app.displayName.find("Docker") != std::string::npos)
    rel.insert(rel.end(), {".docker/buildx", ".docker/scan"});
  std::vector<std::string> out;
  for (const auto& r : rel)
    if (auto p = path_join(home, r); exists(p)) out.push_back(p);
  return out;
}

// Collects system-wide paths in two ways: composing likely names under /Library and walking
// folders for entries that mention the application. The looser the match, the stricter the
// condition on the name or identifier. Composed paths are guesses, so existence is tested once at
// the end, after duplicates are dropped.
std::vector<std::string> system_paths(const UninstallEnv& env, const AppBundleInfo& app) {
  const SystemRoots& roots = env.roots;
  const std::string& d = app.displayName;
  const std::string& b = app.bundleId;
  // Goes through the roots so that a replaced system location applies to these paths as well.
  auto lib = [&](std::string_view rel) { return roots.resolve("/Library/" + std::string(rel)); };
  std::vector<std::string> out;
  if (!d.empty()) {
    static const std::pair<const char*, const char*> kFolders[] = {
        {"Application Support", ""},
        {"Caches", ""},
        {"Logs", ""},
        {"Frameworks", ".framework"},
        {"Internet Plug-Ins", ".plugin"},
        {"Input Methods", ".app"},
        {"Audio/Plug-Ins/Components", ".component"},
        {"Audio/Plug-Ins/VST", ".vst"},
        {"Audio/Plug-Ins/VST3", ".vst3"},
        {"QuickLook", ".qlgenerator"},
        {"PreferencePanes", ".prefPane"},
        {"Screen Savers", ".saver"},
        {"Extensions", ".kext"},
        {"StartupItems", ""}};
    for (const auto& v : app_name_variants(d)) {
      // A variant containing a slash would name a path outside the intended folder.
      if (!is_single_path_component(v)) continue;
      for (const auto& [folder, suffix] : kFolders)
        out.push_back(path_join(lib(folder), v + suffix));
    }
  }
  // One guard for the whole block, since the identifier serves both as a file name and as the text
  // searched for; an unusable one could form a wrong path or match unrelated entries.
  if (is_usable_bundle_id(b)) {
    for (const auto& [folder, suffix] :
         std::initializer_list<std::pair<const char*, const char*>>{{"Application Support", ""},
                                                                    {"Caches", ""},
                                                                    {"Logs", ""},
                                                                    {"Preferences", ".plist"},
                                                                    {"LaunchAgents", ".plist"},
                                                                    {"LaunchDaemons", ".plist"},
                                                                    {"Receipts", ".bom"},
                                                                    {"Receipts", ".plist"}})
      out.push_back(path_join(lib(folder), b + suffix));
    walk_into(out, lib("LaunchAgents"), is_launchd_plist_for, b);
    walk_into(out, lib("LaunchDaemons"), is_launchd_plist_for, b);
    walk_into(out, lib("PrivilegedHelperTools"), entry_name_starts_with, b);
    walk_into(out, roots.resolve("/private/var/db/receipts"), entry_name_contains, b);
    auto vendor =
        find_vendor_product_folders(b, d, {lib("Application Support"), lib("Caches"), lib("Logs")});
    out.insert(out.end(), vendor.begin(), vendor.end());
  }
  // Short names occur inside too many others. The size is in bytes, so four ASCII letters pass,
  // and so does a two-character Chinese name, which takes six bytes in UTF-8.
  if (d.size() > 3) {
    walk_into(out, lib("LaunchAgents"), file_name_contains, d);
    walk_into(out, lib("LaunchDaemons"), file_name_contains, d);
  }
  // /Users/Shared is open to any application, so matching by name token there asks for a longer
  // name that is not a generic one.
  if (d.size() >= 5 && !is_generic_app_name(d)) {
    auto vp = split_vendor_product(b);
    auto tokens = app_name_tokens(d, vp ? std::optional<std::string>(vp->product) : std::nullopt);
    std::string shared = roots.resolve("/Users/Shared");
    std::vector<std::string> found;
    if (is_folder(shared))
      for (const auto& entry : list_folder(shared)) {
        std::string name = path_file_name(entry);
        std::string lower = is_valid_utf8(name) ? unicode_lower(name) : std::string();
        if (matches_app_name_token(lower, tokens)) found.push_back(entry);
      }
    found = dedupe_paths(found);
    out.insert(out.end(), found.begin(), found.end());
  }
  auto reports = find_crash_reports(*env.plist, app, lib("Logs/DiagnosticReports"));
  out.insert(out.end(), reports.begin(), reports.end());
  std::vector<std::string> kept;
  for (auto& p : dedupe_paths(out))
    if (exists(p)) kept.push_back(std::move(p));
  return kept;
}

// Guesses the folder names a cask may have: the display name as a slug, and the last part of the
// bundle identifier. They are only candidates; the caller keeps those that exist under a Caskroom.
std::vector<std::string> cask_tokens(const AppBundleInfo& app) {
  std::vector<std::string> tokens;
  // Letters and digits kept, every run of anything else one "-", none at the ends.
  std::string slug;
  bool pending_dash = false;
  for (char c : ascii_lower(app_base_name(app.displayName))) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      // The dash is held until the next kept character arrives, so none is written at either end
      // and a run gives just one: a base name "Foo  Bar! 2" becomes "foo-bar-2", and "Foo!"
      // becomes "foo".
      if (pending_dash && !slug.empty()) slug += '-';
      pending_dash = false;
      slug += c;
    } else {
      pending_dash = true;
    }
  }
  if (!slug.empty()) tokens.push_back(slug);
  // "com.foo.Bar" gives "bar"; an identifier without a dot is used whole.
  auto dot = app.bundleId.rfind('.');
  std::string last =
      unicode_lower(dot == std::string::npos ? app.bundleId : app.bundleId.substr(dot + 1));
  // Any plist text can reach here: only a single component may form a path.
  if (is_single_path_component(last)) tokens.push_back(last);
  // Both sources often give the same token; unique drops only neighbours, so the sort is needed
  // first.
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  return tokens;
}

// A candidate from a rule: label and first evidence come from the classifier, while kind, reason,
// sharing and pre-selection come from the rule. The rule's kind is passed as the source, so a kind
// equal to one of the fixed sources takes that source's label.
UninstallCandidate rule_candidate(const UninstallEnv& env, const UninstallRuleMatch& m,
                                  const AppBundleInfo& app, const Prefs& prefs,
                                  const ReservedFolders& reserved) {
  std::string text = lossy_utf8(m.path);
  auto c = classify_uninstall_path(text, m.path, m.kind, app);
  auto r = uninstall_block_reason(env.roots, m.path, &prefs, reserved);
  UninstallCandidate out;
  out.id = uninstall_item_id(text);
  out.path = text;
  out.label = c.label;
  out.kind = m.kind;
  out.size_bytes = measure_uninstall_size(env, m.path);
  // The rule holds risk and confidence as text; a value the reader rejects falls back to the
  // classifier's.
  auto risk = read_safety(Json(m.risk));
  out.risk = risk ? *risk : c.risk;
  auto confidence = read_confidence(Json(m.confidence));
  out.confidence = confidence ? *confidence : c.confidence;
  out.evidence = c.evidence;
  out.evidence.insert(out.evidence.end(), m.evidence.begin(), m.evidence.end());
  out.reason = m.reason;
  // A rule cannot override protection: with a block reason the item is not pre-selected and needs
  // confirmation, whatever the rule says.
  out.default_selected = m.default_selected && !r;
  out.requires_confirmation = m.requires_confirmation || r.has_value();
  out.shared = m.shared;
  out.is_protected = r.has_value();
  out.protected_reason = std::move(r);
  out.rule_id = m.rule_id;
  out.rule_version = m.rule_version;
  out.fs_path = m.path;
  return out;
}

// Data another installed application also owns is shared: never pre-selected.
void mark_other_apps_data(const UninstallEnv& env, const std::string& app_path,
                          std::vector<UninstallCandidate>& candidates) {
  // The application itself must not count as another one, or its own data would be marked shared.
  // It is recognised by path text or by canonical path, so a second spelling through a link is
  // caught too.
  std::string own = canonical_or_self(app_path);
  std::vector<std::string> others;
  for (const auto& other : collect_installed_apps(env.roots, *env.plist)) {
    if (lossy_utf8(other.path) == lossy_utf8(app_path) || canonical_or_self(other.path) == own)
      continue;
    auto paths = find_app_data_paths(env.roots, other.bundleId, other.displayName);
    others.insert(others.end(), paths.begin(), paths.end());
  }
  for (auto& c : candidates) {
    // The bundle is what the user asked to remove, so it is left out of the test.
    if (c.kind == "bundle") continue;
    // Tested in both directions: a candidate may lie inside another application's folder, or
    // contain one. Moving .../Foo would also take another application's .../Foo/Bar with it.
    for (const auto& o : others)
      if (path_equal_or_under(c.fs_path, o) || path_equal_or_under(o, c.fs_path)) {
        c.shared = true;
        c.default_selected = false;
        break;
      }
  }
}

}  // namespace

// Passes only an application bundle that lies, once links are resolved, below an allowed
// applications folder and not inside another bundle. The form of the path is validated before the
// disk is consulted, and each refusal has its own text.
Status check_uninstall_app_path(const SystemRoots& roots, const std::string& p) {
  if (auto invalid = validate_user_path(p)) return fail(*invalid);
  if (!is_app_bundle(p)) return fail(kNotAnAppBundle);
  auto canonical = resolve_canonical_path(p);
  if (!canonical) return fail(kAppPathInaccessible + os_error_text(canonical.error()));
  const std::string& k = *canonical;
  // Both sides are canonical; comparing a resolved path with an unresolved root could miss a
  // system application.
  if (path_equal_or_under(k, canonical_or_self(roots.resolve("/System/Applications"))))
    return fail(kSystemAppRefused);
  // Strictly under, so the applications folder itself is refused.
  for (const auto& folder : allowed_app_folders(roots))
    if (path_strictly_under(k, folder.canonical) && !nested_in_bundle(k, folder.canonical))
      return {};
  return fail(kOutsideAppFolders);
}

Result<UninstallPlan> build_uninstall_plan(const UninstallEnv& env, const std::string& p,
                                           const Prefs& prefs) {
  // Comes before any reading of the bundle, so a refused path gives an error and no partial plan.
  if (auto st = check_uninstall_app_path(env.roots, p); !st) return fail(st.error());
  AppBundleInfo app = app_bundle_info(*env.plist, p);
  auto home = apps_home_dir();
  ReservedFolders reserved(env.roots, home);
  std::vector<UninstallCandidate> all;
  // Each call classifies, checks and measures the path, which is why the path lists are freed of
  // duplicates before being added.
  auto add = [&](const std::string& path, const char* source) {
    all.push_back(make_uninstall_candidate(env, path, source, app, prefs, reserved));
  };
  // Added first, so the bundle's entry is the one kept if a later search finds the same path.
  add(p, "bundle");
  // For an application the preferences exclude, the plan holds the bundle alone and no related
  // data is searched for.
  if (!app_in_excluded_apps(app.displayName, app.bundleId, prefs.excludedApps)) {
    std::vector<std::string> data = find_app_data_paths(env.roots, app.bundleId, app.displayName);
    // The special folders, the user's crash reports and the rules below all need a home folder;
    // without one they are skipped, and the other searches still run.
    if (home) {
      auto special = special_data_folders(*home, app);
      data.insert(data.end(), special.begin(), special.end());
      auto reports =
          find_crash_reports(*env.plist, app, path_join(*home, "Library/Logs/DiagnosticReports"));
      data.insert(data.end(), reports.begin(), reports.end());
    }
    for (const auto& path : dedupe_paths(data)) add(path, "data");
    for (const auto& path : system_paths(env, app)) add(path, "system");
    if (home)
      for (const auto& set : load_uninstall_rule_sets())
        for (const auto& m : match_uninstall_rules(set, app, *home, env.roots.prefix()))
          all.push_back(rule_candidate(env, m, app, prefs, reserved));
    if (is_usable_bundle_id(app.bundleId))
      for (const char* ext : {".bom", ".plist"})
        if (auto r = path_join(env.roots.resolve("/private/var/db/receipts"), app.bundleId + ext);
            exists(r))
          add(r, "receipt");
    std::vector<std::string> casks;
    // Each token is tried under both Homebrew prefixes, so two tokens give up to four paths, of
    // which the existing ones are kept.
    for (const auto& token : cask_tokens(app))
      for (const char* root : {"/opt/homebrew/Caskroom", "/usr/local/Caskroom"})
        if (auto c = path_join(env.roots.resolve(root), token); exists(c)) casks.push_back(c);
    for (const auto& c : dedupe_paths(casks)) add(c, "cask");
  }
  // The first entry for a path text wins, in the order bundle, data, system, rules, receipts,
  // casks. The key is the same text the id is hashed from, so one text cannot appear under the
  // same id twice.
  std::vector<UninstallCandidate> unique;
  std::set<std::string> seen;
  for (auto& c : all)
    if (seen.insert(c.path).second) unique.push_back(std::move(c));
  // Has to run before the sort and the selected total, as both read default_selected, which this
  // may clear.
  mark_other_apps_data(env, p, unique);
  // Pre-selected entries come first, then unprotected ones, then larger ones. Path texts are
  // unique by now, so the last comparison settles every tie and the order does not depend on the
  // search order.
  std::stable_sort(unique.begin(), unique.end(), [](const auto& a, const auto& b) {
    if (a.default_selected != b.default_selected) return a.default_selected;
    if (a.is_protected != b.is_protected) return !a.is_protected;
    if (a.size_bytes != b.size_bytes) return a.size_bytes > b.size_bytes;
    return a.path < b.path;
  });
  UninstallPlan plan;
  plan.app_path = lossy_utf8(p);
  plan.display_name = app.displayName;
  plan.bundle_id = app.bundleId;
  plan.version = app.version;
  // Searched for by kind, because after the sort the bundle can stand anywhere.
  for (const auto& c : unique)
    if (c.kind == "bundle") {
      plan.bundle_size_bytes = c.size_bytes;
      break;
    }
  // Counts all data, selected or not, while the selected total includes the bundle. With a
  // selected bundle of 100 bytes, a selected cache of 30 and an unselected folder of 50, the plan
  // shows 100 for the bundle, 80 for data and 130 selected.
  plan.data_bytes = sum_uninstall_data_bytes(unique);
  for (const auto& c : unique)
    if (c.default_selected)
      plan.total_selected_bytes = saturating_add(plan.total_selected_bytes, c.size_bytes);
  // Moved last, since the sums above still read the list.
  plan.candidates = std::move(unique);
  return plan;
}

// The data and selected totals overlap, so a reader must not add them together.
Json uninstall_plan_to_json(const UninstallPlan& plan) {
  Json out = Json::object();
  out["appPath"] = plan.app_path;
  out["displayName"] = plan.display_name;
  out["bundleId"] = plan.bundle_id;
  out["version"] = plan.version;
  out["bundleSizeBytes"] = plan.bundle_size_bytes;
  out["dataBytes"] = plan.data_bytes;
  out["totalSelectedBytes"] = plan.total_selected_bytes;
  out["candidates"] = Json::array();
  for (const auto& c : plan.candidates) out["candidates"].push_back(uninstall_candidate_to_json(c));
  return out;
}

}  // namespace pt
