/*
 * Collects the places where an application may keep data under the home folder, then filters them.
 * Candidates are formed by pasting names into two fixed tables and by walking a few folders; the
 * display name supplies the first group, the bundle identifier the second. Nothing formed is
 * trusted to exist: one final loop drops missing paths, reserved folders and repeats, so a new
 * source of candidates only has to append to the list.
 */
#include "apps/app_data_paths.hpp"

#include <sys/stat.h>

#include <array>
#include <set>

#include "apps/app_names.hpp"
#include "apps/apps_home.hpp"
#include "apps/reserved_folders.hpp"
#include "apps/shallow_walk.hpp"
#include "apps/vendor_product_folders.hpp"
#include "apps/walk_entry_tests.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// Locations formed from each name variant N: (folder under home, prefix, suffix).
struct NameLocation {
  // Relative to the home folder; "" means the home folder itself, as the dot-file rows need. It
  // must not be null, since form() reads its first character.
  const char* folder;
  const char* prefix;
  const char* suffix;
};

// The array size must match the number of rows: a row removed without lowering it leaves null
// pointers at the end, which form() would dereference.
constexpr std::array<NameLocation, 25> kNameLocations = {{
    {"Library/Application Support", "", ""},
    {"Library/Caches", "", ""},
    {"Library/Logs", "", ""},
    {"Library/Application Support/CrashReporter", "", ""},
    {"Library/Services", "", ".workflow"},
    {"Library/QuickLook", "", ".qlgenerator"},
    {"Library/Internet Plug-Ins", "", ".plugin"},
    {"Library/Audio/Plug-Ins/Components", "", ".component"},
    {"Library/Audio/Plug-Ins/VST", "", ".vst"},
    {"Library/Audio/Plug-Ins/VST3", "", ".vst3"},
    {"Library/PreferencePanes", "", ".prefPane"},
    {"Library/Input Methods", "", ".app"},
    {"Library/Screen Savers", "", ".saver"},
    {"Library/Frameworks", "", ".framework"},
    {"Library/Contextual Menu Items", "", ".plugin"},
    {"Library/Spotlight", "", ".mdimporter"},
    {"Library/ColorPickers", "", ".colorPicker"},
    {"Library/Workflows", "", ".workflow"},
    {"Library/Address Book Plug-Ins", "", ".bundle"},
    {"Library/Accessibility", "", ".bundle"},
    {"Library/Mail/Bundles", "", ".mailbundle"},
    {".config", "", ""},
    {".local/share", "", ""},
    {"", ".", ""},
    {"", ".", "rc"},
}};

// Locations formed from the bundle identifier B.
constexpr std::array<NameLocation, 19> kBundleIdLocations = {{
    {"Library/Application Support", "", ""},
    {"Library/Caches", "", ""},
    {"Library/Caches", "", ".CacheDelete"},
    {"Library/Logs", "", ""},
    {"Library/Preferences", "", ".plist"},
    {"Library/Preferences", "", ""},
    {"Library/Saved Application State", "", ".savedState"},
    {"Library/Containers", "", ""},
    {"Library/Group Containers", "", ""},
    {"Library/WebKit", "", ""},
    {"Library/WebKit/com.apple.WebKit.WebContent", "", ""},
    {"Library/HTTPStorages", "", ""},
    {"Library/HTTPStorages", "", ".binarycookies"},
    {"Library/Cookies", "", ".binarycookies"},
    {"Library/Application Scripts", "", ""},
    {"Library/Autosave Information", "", ""},
    {"Library/SyncedPreferences", "", ".plist"},
    {"Library/LaunchAgents", "", ".plist"},
    {"Library/Caches/com.apple.nsurlsessiond/Downloads", "", ""},
}};

// With the name "Foo", the row {"Library/Services", "", ".workflow"} gives
// <home>/Library/Services/Foo.workflow, and {"", ".", "rc"} gives <home>/.Foorc.
std::string form(const std::string& home, const NameLocation& loc, const std::string& name) {
  std::string folder = *loc.folder ? path_join(home, loc.folder) : home;
  return path_join(folder, std::string(loc.prefix) + name + loc.suffix);
}

// stat follows links, so a link to a folder counts as one.
bool is_folder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Appends the path of each walked entry that `test` accepts for the text `t`. A root that is not a
// folder adds nothing, so callers need not check for it first.
template <class Test>
void add_walk(std::vector<std::string>& out, const std::string& root, int min_depth, int max_depth,
              const std::string& t, Test test) {
  if (!is_folder(root)) return;
  for (const auto& entry : walk_shallow(root, min_depth, max_depth))
    if (test(entry, t)) out.push_back(entry.path);
}

// Adds a candidate for each pairing of a name variant with a table row, existing or not.
void add_name_locations(std::vector<std::string>& out, const std::string& home,
                        std::string_view display_name) {
  for (const auto& name : app_name_variants(display_name)) {
    // A display name is free text. Without this check a variant such as ".." would turn
    // <home>/Library/Caches/.. into a candidate, which is the Library folder itself.
    if (!is_single_path_component(name)) continue;
    for (const auto& loc : kNameLocations) out.push_back(form(home, loc, name));
    // Only the variant that kept its spaces gets here, so the lower-case forms are added once:
    // "Foo Bar" also gives .config/foo bar and .local/share/foo bar.
    if (name.find(' ') != std::string::npos) {
      std::string lower = unicode_lower(name);
      out.push_back(path_join(path_join(home, ".config"), lower));
      out.push_back(path_join(path_join(home, ".local/share"), lower));
    }
  }
}

// Expects an identifier that has passed is_usable_bundle_id: it is pasted into paths unchecked and
// handed to the walks as the text to match.
void add_bundle_id_locations(std::vector<std::string>& out, const std::string& home,
                             const std::string& id, std::string_view display_name) {
  for (const auto& loc : kBundleIdLocations) out.push_back(form(home, loc, id));
  std::string library = path_join(home, "Library");
  // The walks find entries whose full names cannot be formed from the identifier alone. They may
  // meet a path the table already gave, such as one in Containers; the caller removes the repeat.
  add_walk(out, path_join(library, "Preferences/ByHost"), 1, 1, id, is_byhost_plist_for);
  add_walk(out, path_join(library, "Group Containers"), 1, 1, id, entry_name_contains);
  for (const char* folder :
       {"Application Scripts", "Containers", "Application Support/FileProvider"})
    add_walk(out, path_join(library, folder), 1, 1, id, dir_name_contains);
  // The one walk that goes two levels deep, so it also sees entries inside the subfolders.
  add_walk(out, path_join(library, "Application Support/com.apple.sharedfilelist"), 1, 2, id,
           is_shared_file_list_for);
  auto vendor_folders =
      find_vendor_product_folders(id, display_name,
                                  {path_join(library, "Application Support"),
                                   path_join(library, "Caches"), path_join(library, "Logs")});
  out.insert(out.end(), vendor_folders.begin(), vendor_folders.end());
}

}  // namespace

// The two inputs work independently: an empty display name or an unusable identifier skips its own
// group and leaves the other in place.
std::vector<std::string> find_app_data_paths(const SystemRoots& roots, std::string_view bundle_id,
                                             std::string_view display_name) {
  auto home = apps_home_dir();
  if (!home) return {};
  std::vector<std::string> candidates;
  if (!display_name.empty()) add_name_locations(candidates, *home, display_name);
  if (is_usable_bundle_id(bundle_id))
    add_bundle_id_locations(candidates, *home, std::string(bundle_id), display_name);

  // Built once, before the loop, and asked about each candidate that exists.
  ReservedFolders reserved(roots, home);
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (auto& path : candidates) {
    if (!path_exists(path) || reserved.contains(path)) continue;
    // Repeats are recognised by their repaired UTF-8 text, while the path returned keeps its
    // original bytes. The key is a separate string, so moving `path` afterwards does not disturb
    // the set.
    if (seen.insert(lossy_utf8(path)).second) out.push_back(std::move(path));
  }
  return out;
}

}  // namespace pt
