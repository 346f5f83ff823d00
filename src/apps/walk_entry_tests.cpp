/*
 * Small name and type tests for entries of a folder walk. Names are compared case-sensitively and
 * must be valid UTF-8. Tests that need a folder or regular file look at the name first, so stat
 * runs only for entries whose name already fits.
 */
#include "apps/walk_entry_tests.hpp"

#include <sys/stat.h>

#include <string>

#include "util/text.hpp"

namespace pt {
namespace {

// The entry's file type with links followed: 0 when it cannot be read.
mode_t followed_type(const WalkEntry& entry) {
  struct stat st {};
  // Zero equals neither S_IFDIR nor S_IFREG, so an unreadable entry or broken link fails the type
  // tests.
  if (::stat(entry.path.c_str(), &st) != 0) return 0;
  return st.st_mode & S_IFMT;
}

bool name_ok(const WalkEntry& entry) {
  return is_valid_utf8(entry.name);
}

// An empty text is refused because find would report it in every name.
bool contains(const WalkEntry& entry, std::string_view t) {
  return name_ok(entry) && !t.empty() && entry.name.find(t) != std::string::npos;
}

}  // namespace

bool entry_name_contains(const WalkEntry& entry, std::string_view t) {
  return contains(entry, t);
}

bool dir_name_contains(const WalkEntry& entry, std::string_view t) {
  return contains(entry, t) && followed_type(entry) == S_IFDIR;
}

bool is_byhost_plist_for(const WalkEntry& entry, std::string_view t) {
  return name_ok(entry) && entry.name.starts_with(t) && entry.name.ends_with(".plist") &&
         followed_type(entry) == S_IFREG;
}

// The whole name must be equal: "com.acme.app" accepts only "com.acme.app.sfl4".
bool is_shared_file_list_for(const WalkEntry& entry, std::string_view t) {
  return name_ok(entry) && entry.name == std::string(t) + ".sfl4" &&
         followed_type(entry) == S_IFREG;
}

bool file_name_contains(const WalkEntry& entry, std::string_view t) {
  return contains(entry, t) && followed_type(entry) == S_IFREG;
}

bool is_launchd_plist_for(const WalkEntry& entry, std::string_view t) {
  if (!name_ok(entry)) return false;
  std::string exact = std::string(t) + ".plist";
  // The dot keeps identifiers apart: "com.acme.app" accepts "com.acme.app.helper.plist" but not
  // "com.acme.apple.plist".
  std::string prefix = std::string(t) + ".";
  bool named =
      entry.name == exact || (entry.name.starts_with(prefix) && entry.name.ends_with(".plist"));
  return named && followed_type(entry) == S_IFREG;
}

// Tests the name alone, so files, folders and broken links can all pass.
bool entry_name_starts_with(const WalkEntry& entry, std::string_view t) {
  return name_ok(entry) && !t.empty() && entry.name.starts_with(t);
}

}  // namespace pt
