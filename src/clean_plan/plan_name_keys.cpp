/*
 * Turns names into comparable keys, in two forms that differ for the same name. The installed and
 * excluded key lists lower-case with Unicode rules and keep punctuation, so "Foo-Bar" gives
 * "foo-bar". app_matches_folder_name reduces both sides to ASCII letters and digits, giving
 * "foobar", and tries display name, bundle file stem and bundle id in turn. Version keys are
 * separate: they turn a path's last component into numbers.
 */
#include "clean_plan/plan_name_keys.hpp"

#include <array>

#include "apps/app_data_paths.hpp"
#include "lib/exclusions.hpp"
#include "lib/prefs.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"
#include "util/unsigned_text.hpp"

namespace pt {
namespace {

std::uint64_t version_piece(std::string_view piece) {
  return parse_unsigned_decimal(piece).value_or(0);
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    auto pos = text.find(separator, start);
    // At the last piece pos is npos, and the oversized length makes substr take the rest. Empty
    // text still yields one empty piece.
    out.emplace_back(text.substr(start, pos - start));
    if (pos == std::string_view::npos) break;
    start = pos + 1;
  }
  return out;
}

std::string without_white_space(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t before = pos;
    // next_code_point moves pos forward, so before to pos spans the bytes of one whole character.
    if (!is_white_space(next_code_point(text, pos))) out.append(text.substr(before, pos - before));
  }
  return out;
}

void push_keys(std::vector<std::string>& keys, const AppBundleInfo& app) {
  // A display name without blanks gives the same key twice, and duplicates stay. The limit counts
  // bytes, so a two-character Chinese name of 6 bytes passes.
  for (std::string key : {unicode_lower(app.bundleId), unicode_lower(app.displayName),
                          unicode_lower(without_white_space(app.displayName))})
    if (key.size() >= 4) keys.push_back(std::move(key));
}

bool is_excluded(const AppBundleInfo& app, const Prefs& prefs) {
  return app_in_excluded_apps(app.displayName, app.bundleId, prefs.excludedApps);
}

bool key_matches(const std::string& app_key, const std::string& entry_key) {
  if (app_key.empty()) return false;
  // The prefix test runs one way: app key "notes" matches entry "noteshelper", but not the
  // reverse. A short key such as "abc" matches only itself.
  return app_key == entry_key || (app_key.size() >= 4 && entry_key.starts_with(app_key));
}

std::string bundle_stem(const std::string& path) {
  std::string name = path_file_name(path);
  if (!is_valid_utf8(name)) return "";
  auto dot = name.rfind('.');
  // Only the last extension goes, so "My.App.app" gives "My.App"; a leading dot is no extension,
  // so ".app" stays whole.
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

}  // namespace

std::string normalize_name_key(std::string_view text) {
  std::string out;
  for (char c : text) {
    // Bytes outside ASCII are dropped, so a name written wholly in Chinese gives an empty key.
    if (c >= 'A' && c <= 'Z')
      out += static_cast<char>(c - 'A' + 'a');
    else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
      out += c;
  }
  return out;
}

std::vector<std::string> name_tokens(const std::vector<std::string>& pieces) {
  static constexpr std::array<std::string_view, 6> kMeaningless = {
      "client", "helper", "desktop", "electron", "application", "applications"};
  std::vector<std::string> out;
  for (const auto& piece : pieces) {
    std::string key = normalize_name_key(piece);
    // Measured after normalizing; this drops pieces such as "com" and "app" that many bundle ids
    // share.
    if (key.size() <= 3) continue;
    bool meaningless = false;
    for (auto word : kMeaningless) meaningless = meaningless || key == word;
    if (!meaningless) out.push_back(std::move(key));
  }
  return out;
}

std::vector<std::uint64_t> version_sort_key(std::string_view path) {
  std::string name = path_file_name(path);
  // A cleared name still splits into one empty piece, so the key is {0}, not an empty vector.
  if (path.empty() || !is_valid_utf8(name)) name.clear();
  std::vector<std::uint64_t> out;
  // "1.10.2" becomes {1, 10, 2} and sorts after {1, 9, 0}, where plain text would put it before.
  for (const auto& piece : split(name, '.')) out.push_back(version_piece(piece));
  return out;
}

std::vector<std::string> installed_app_keys(const std::vector<AppBundleInfo>& apps,
                                            const Prefs& prefs) {
  std::vector<std::string> keys;
  for (const auto& app : apps)
    if (!is_excluded(app, prefs)) push_keys(keys, app);
  return keys;
}

std::vector<std::string> excluded_app_keys(const std::vector<AppBundleInfo>& apps,
                                           const Prefs& prefs) {
  std::vector<std::string> keys;
  for (const auto& app : apps)
    if (is_excluded(app, prefs)) push_keys(keys, app);
  return keys;
}

std::vector<std::string> installed_app_support_paths(const SystemRoots& roots,
                                                     const std::vector<AppBundleInfo>& apps) {
  std::vector<std::string> out;
  for (const auto& app : apps)
    for (auto& path : find_app_data_paths(roots, app.bundleId, app.displayName))
      out.push_back(std::move(path));
  return out;
}

bool app_matches_folder_name(const AppBundleInfo& app, std::string_view name) {
  std::string entry_key = normalize_name_key(name);
  // Stops here even if the bundle id equals the name, as nothing is left to compare by key.
  if (entry_key.empty()) return false;
  if (key_matches(normalize_name_key(app.displayName), entry_key)) return true;
  if (key_matches(normalize_name_key(bundle_stem(app.path)), entry_key)) return true;
  std::string bundle_lower = ascii_lower(app.bundleId);
  if (!bundle_lower.empty() && bundle_lower == ascii_lower(name)) return true;
  // Tokens must equal the whole key, with no prefix match. For com.example.notes both "Notes" and
  // "Example" match.
  for (const auto& token : name_tokens(split(bundle_lower, '.')))
    if (token == entry_key) return true;
  return false;
}

}  // namespace pt
