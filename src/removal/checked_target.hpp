#pragma once
// What the checks approved, pinned so the removal acts on exactly that object: the
// canonical path (the one the root checks looked at) and the object's device and
// inode at check time.
#include <functional>
#include <string>

#include "util/fs/file_identity.hpp"
#include "util/fs/removal_error.hpp"

namespace pt {

struct CheckedTarget {
  std::string path;  // canonical; the removal acts on this path, never on the text given
  FileIdentity identity;
  bool is_directory = false;
  bool is_link =
      false;  // pinned as the entry itself (pin_checked_entry): the link, never its target
};

// The path with trailing "/" and "/." removed, so that a status read without following
// links looks at its last component itself: "lnk/" and "lnk/." lead through the link.
std::string without_trailing_separators(std::string_view path);

// `path` (whose last component must not be a link) and its canonical form must name
// the same object; anything else means the file system moved under the checks.
[[nodiscard]] std::expected<CheckedTarget, RemovalError> pin_checked_target(
    const std::string& path, const std::string& canonical);

// The same for an entry taken as itself: a link at `path` is pinned as the link.
// `canonical` is the canonical folder joined with the entry's name.
[[nodiscard]] std::expected<CheckedTarget, RemovalError> pin_checked_entry(
    const std::string& path, const std::string& canonical);

struct RemovalHooks {
  // Runs in the middle of an item's checks: after the exclusion and link tests, before
  // the canonical path is taken and pinned.
  std::function<void()> within_checks;
  // Runs after the checks and right before the removal re-verifies and acts. Tests
  // change the file system here to prove that a change is noticed, not followed.
  std::function<void(const CheckedTarget&)> between_check_and_act;
};

}  // namespace pt
