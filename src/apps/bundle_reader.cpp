/*
 * Turns a bundle path into a record of name, identifier, version and icon. app_bundle_info tries
 * the property list first and, when that gives no dictionary, builds the record from the path and
 * the Resources listing, so the caller gets a record in either case. Name and version texts are
 * cleaned on the way. No state is kept between calls.
 */
#include "apps/bundle_reader.hpp"

#include "apps/app_names.hpp"
#include "apps/shallow_walk.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/path_parts.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// A null pointer, as find gives for an absent key, and a value of another kind both become none,
// so a lookup can be passed in untested.
std::optional<std::string> text_of(const PlistValue* value) {
  if (!value || !value->text()) return std::nullopt;
  return *value->text();
}

// The value of the first key present; a present value of another kind is none.
std::optional<std::string> first_present_text(const PlistValue& dict, const char* first,
                                              const char* second) {
  if (const PlistValue* v = dict.find(first)) return text_of(v);
  return text_of(dict.find(second));
}

bool is_icon_extension(const std::string& path) {
  auto ext = path_extension(path);
  if (!ext || !is_valid_utf8(*ext)) return false;
  std::string lower = ascii_lower(*ext);
  return lower == "icns" || lower == "png";
}

}  // namespace

std::optional<std::string> clean_plist_text(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string out;
  // Works byte by byte: "A|B", a tab and "C" become "A-BC", with nothing put in place of the tab.
  for (char c : *text) {
    if (c == '|') {
      out += '-';
    } else if (c != '\t' && c != '\n' && c != '\r') {
      out += c;
    }
  }
  // Trimming has to come before the suffix is cut: with a space still at its end, "Tool.app "
  // would not end in ".app" and would keep it.
  out = trim_white_space(out);
  while (out.ends_with(".app")) out.resize(out.size() - 4);
  return out;
}

std::string app_name_from_path(const std::string& bundle_path) {
  auto stem = path_file_stem(bundle_path);
  if (!stem || !is_valid_utf8(*stem)) return "Unknown";
  return *stem;
}

std::optional<PlistValue> read_bundle_plist(const PlistReader& plist,
                                            const std::string& bundle_path) {
  auto value = plist.read_file(path_join(bundle_path, "Contents/Info.plist"));
  if (!value || !value->is_dict()) return std::nullopt;
  return value;
}

std::optional<std::string> find_icon_path(const std::string& bundle_path,
                                          const std::optional<std::string>& icon_name) {
  std::string resources = path_join(bundle_path, "Contents/Resources");
  // The name comes from the bundle's own file: joined only as one component, it can
  // never point outside the resources folder.
  if (icon_name && is_single_path_component(*icon_name)) {
    // "Tool" becomes "Tool.icns", while "Tool.png" is looked up as it stands.
    std::string file = path_extension(*icon_name) ? *icon_name : *icon_name + ".icns";
    std::string candidate = path_join(resources, file);
    // Existence is tested with the path's own bytes; the conversion to text is left to the
    // returned value.
    if (path_exists(candidate)) return lossy_utf8(candidate);
  }
  for (const auto& entry : list_folder(resources))
    if (is_icon_extension(entry)) return lossy_utf8(entry);
  return std::nullopt;
}

std::optional<AppBundleInfo> read_app_bundle_info(const PlistReader& plist,
                                                  const std::string& bundle_path) {
  auto dict = read_bundle_plist(plist, bundle_path);
  if (!dict) return std::nullopt;
  AppBundleInfo info;
  info.path = bundle_path;
  // Unlike name and version, the identifier is kept exactly as read; an absent one becomes the
  // empty string.
  info.bundleId = text_of(dict->find("CFBundleIdentifier")).value_or("");
  // The first key present decides. A CFBundleDisplayName of ".app" cleans to nothing, and the name
  // then comes from the path, not from CFBundleName.
  auto name = clean_plist_text(first_present_text(*dict, "CFBundleDisplayName", "CFBundleName"));
  info.displayName = name && !name->empty() ? *name : app_name_from_path(bundle_path);
  info.version =
      clean_plist_text(first_present_text(*dict, "CFBundleShortVersionString", "CFBundleVersion"))
          .value_or("");
  info.iconPath = find_icon_path(bundle_path, text_of(dict->find("CFBundleIconFile")));
  return info;
}

AppBundleInfo fallback_app_bundle_info(const std::string& bundle_path) {
  AppBundleInfo info;
  info.path = bundle_path;
  info.displayName = app_name_from_path(bundle_path);
  // Without a name the lookup goes straight to the first icon file listed.
  info.iconPath = find_icon_path(bundle_path, std::nullopt);
  return info;
}

AppBundleInfo app_bundle_info(const PlistReader& plist, const std::string& bundle_path) {
  if (auto info = read_app_bundle_info(plist, bundle_path)) return *info;
  return fallback_app_bundle_info(bundle_path);
}

}  // namespace pt
