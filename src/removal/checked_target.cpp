/*
 * Ties a path to one file system object, so that a later removal can tell whether it still has the
 * same one. Both public pin functions share one routine and differ only in whether a link is
 * acceptable. It reads the path as given and the canonical path separately and pins only when both
 * show the same identity.
 */
#include "removal/checked_target.hpp"

#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {

std::string without_trailing_separators(std::string_view path) {
  // Repeats because stripping one ending can expose another: "/a/lnk/./" becomes "/a/lnk/.", then
  // "/a/lnk". The size test leaves "/." alone, which would otherwise shrink to an empty path.
  for (path = without_trailing_slashes(path); path.size() > 2 && path.ends_with("/.");)
    path = without_trailing_slashes(path.substr(0, path.size() - 2));
  return std::string(path);
}

namespace {

std::expected<CheckedTarget, RemovalError> pin(const std::string& path,
                                               const std::string& canonical, bool links_allowed) {
  auto at_path = lstat_facts(without_trailing_separators(path));
  // An unreadable path is reported as changed, not as failed, because the checks had already seen
  // it.
  if (!at_path)
    return std::unexpected(
        RemovalError{RemovalError::Kind::TargetChanged, os_error_text(at_path.error())});
  auto at_canonical = lstat_facts(canonical);
  if (!at_canonical)
    return std::unexpected(
        RemovalError{RemovalError::Kind::TargetChanged, os_error_text(at_canonical.error())});
  bool link_refused = !links_allowed && (at_path->is_link() || at_canonical->is_link());
  // Equal identities are required even when links are allowed, so a link on one side and its
  // target on the other do not match.
  if (link_refused || at_path->id != at_canonical->id)
    return std::unexpected(
        RemovalError{RemovalError::Kind::TargetChanged, "the path changed during the checks"});
  return CheckedTarget{canonical, at_canonical->id, at_canonical->is_dir(),
                       at_canonical->is_link()};
}

}  // namespace

std::expected<CheckedTarget, RemovalError> pin_checked_target(const std::string& path,
                                                              const std::string& canonical) {
  return pin(path, canonical, false);
}

std::expected<CheckedTarget, RemovalError> pin_checked_entry(const std::string& path,
                                                             const std::string& canonical) {
  return pin(path, canonical, true);
}

}  // namespace pt
