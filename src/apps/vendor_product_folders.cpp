/*
 * Searches given roots for folders laid out as vendor/product. The vendor and product come from
 * the bundle identifier, the display name adds more spellings, and both levels of a folder found
 * at depth two must agree before its path is kept. Names too short or too common end the search
 * before the disk is read.
 */
#include "apps/vendor_product_folders.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>

#include "apps/app_names.hpp"
#include "apps/path_guards.hpp"
#include "apps/shallow_walk.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Entries must be lower case, because the lowered display name is compared with them exactly. The
// array size has to follow the list: a size left too large adds empty entries.
constexpr std::array<std::string_view, 19> kGenericNames = {
    "news",     "music",    "notes",    "clock",    "books",    "voice",   "files",
    "store",    "photos",   "finder",   "safari",   "system",   "preview", "weather",
    "calendar", "contacts", "messages", "podcasts", "reminders"};

// A name that is not valid UTF-8 becomes empty, which matches no token.
std::string lower_name(const std::string& name) {
  return is_valid_utf8(name) ? unicode_lower(name) : std::string();
}

bool is_folder(const std::string& path) {
  struct stat st {};
  return path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

}  // namespace

// The whole name must be equal, so "Music" is generic and "Music Player" is not.
bool is_generic_app_name(std::string_view display_name) {
  std::string lower = unicode_lower(display_name);
  return std::find(kGenericNames.begin(), kGenericNames.end(), lower) != kGenericNames.end();
}

std::vector<std::string> app_name_tokens(std::string_view display_name,
                                         const std::optional<std::string>& product) {
  std::string base = app_base_name(display_name);
  std::vector<std::string> tokens = {unicode_lower(base), unicode_lower(replace_spaces(base, "")),
                                     unicode_lower(replace_spaces(base, "-")),
                                     unicode_lower(replace_spaces(base, "_"))};
  if (product && !product->empty()) tokens.push_back(unicode_lower(*product));
  // unique removes only neighbours, so the sort must come first. The base name "Photo Kit" with
  // product "PhotoKit" yields "photokit" twice and ends with four tokens.
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  return tokens;
}

bool matches_app_name_token(std::string_view lower_name, const std::vector<std::string>& tokens) {
  for (const auto& token : tokens) {
    // An empty token followed by a separator would match every name that begins with that
    // separator, such as ".cache".
    if (token.empty()) continue;
    if (lower_name == token) return true;
    // The separator marks a word boundary: "photokit" accepts "photokit-helper" but not
    // "photokitten".
    for (char sep : {' ', '-', '_', '.'})
      if (lower_name.starts_with(token + sep)) return true;
  }
  return false;
}

std::vector<std::string> find_vendor_product_folders(std::string_view bundle_id,
                                                     std::string_view display_name,
                                                     const std::vector<std::string>& roots) {
  auto parts = split_vendor_product(bundle_id);
  if (!parts) return {};
  if (display_name.size() <= 3 || is_generic_app_name(display_name)) return {};
  std::string vendor = unicode_lower(parts->vendor);
  auto tokens = app_name_tokens(display_name, parts->product);
  std::vector<std::string> found;
  for (const auto& root : roots) {
    if (!is_folder(root)) continue;
    // Under a root, Acme/photokit-helper is one entry with parent name "Acme". Testing the parent
    // as well keeps out a same-named folder of another vendor.
    for (const auto& entry : walk_shallow(root, 2, 2))
      if (entry.is_dir && lower_name(entry.parent_name) == vendor &&
          matches_app_name_token(lower_name(entry.name), tokens))
        found.push_back(entry.path);
  }
  return dedupe_paths(found);
}

}  // namespace pt
