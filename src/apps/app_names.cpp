/*
 * Turns display names and bundle identifiers into pieces that can be used in file names, and
 * decides which texts are fit for that. The variants are built from the cleaned base name but are
 * not checked here, so callers test each with is_single_path_component before joining it to a
 * folder.
 */
#include "apps/app_names.hpp"

#include <algorithm>

#include "util/text.hpp"

namespace pt {
namespace {

bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string replace_spaces(std::string_view text, std::string_view with) {
  std::string out;
  for (char c : text) {
    if (c == ' ') {
      out += with;
    } else {
      out += c;
    }
  }
  return out;
}

std::string app_base_name(std::string_view display_name) {
  // Trimming comes first, since a trailing space would hide the suffix. The loop takes off
  // repeated suffixes, so "Foo.app.app" gives "Foo", and ".app" alone gives "".
  std::string base = trim_white_space(display_name);
  while (base.ends_with(".app")) base.resize(base.size() - 4);
  return base;
}

// "Foo Bar" gives "Foo Bar", "Foo-Bar", "FooBar" and "Foo_Bar", in byte order; a name without a
// space gives only itself.
std::vector<std::string> app_name_variants(std::string_view display_name) {
  std::string base = app_base_name(display_name);
  std::vector<std::string> out{base};
  if (base.find(' ') != std::string::npos) {
    out.push_back(replace_spaces(base, ""));
    out.push_back(replace_spaces(base, "_"));
    out.push_back(replace_spaces(base, "-"));
  }
  std::sort(out.begin(), out.end());
  // unique drops only neighbouring repeats, so it relies on the sort above.
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool is_single_path_component(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The allowed characters leave out "/" and spaces, so an accepted identifier stays within one path
// component.
bool is_usable_bundle_id(std::string_view bundle_id) {
  if (bundle_id.size() < 4 || bundle_id.find('.') == std::string_view::npos) return false;
  return std::all_of(bundle_id.begin(), bundle_id.end(),
                     [](char c) { return is_ascii_alnum(c) || c == '.' || c == '-' || c == '_'; });
}

bool is_vendor_token(std::string_view text) {
  if (text.size() < 3 || !is_ascii_alnum(text.front())) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

// "com.acme.Widget" gives "acme" and "Widget", and so does "acme.Widget". "com.ab.Widget" gives
// none, because a token needs at least three characters.
std::optional<VendorProduct> split_vendor_product(std::string_view bundle_id) {
  if (!is_usable_bundle_id(bundle_id)) return std::nullopt;
  auto last = bundle_id.rfind('.');
  std::string_view product = bundle_id.substr(last + 1);
  std::string_view before = bundle_id.substr(0, last);
  auto prev = before.rfind('.');
  std::string_view vendor = prev == std::string_view::npos ? before : before.substr(prev + 1);
  if (!is_vendor_token(vendor) || !is_vendor_token(product)) return std::nullopt;
  return VendorProduct{std::string(vendor), std::string(product)};
}

}  // namespace pt
