/*
 * Turns the configured home folder into a boundary pair, as written and with links resolved, or
 * into nothing when a test fails. The text tests come before the disk is read, and both forms must
 * then pass the system folder test.
 */
#include "removal/home_boundary.hpp"

#include "removal/checked_target.hpp"
#include "removal/system_folders.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"
#include "util/fs/file_identity.hpp"

namespace pt {
bool is_system_boundary_path(const std::string& path, const SystemRoots& roots) {
  if (path_components(path).size() <= 1) return true;  // "/" or nothing
  return is_system_folder_path(path, roots);
}

std::optional<HomeBoundary> validate_home(const std::optional<std::string>& configured,
                                          const SystemRoots& roots) {
  if (!configured || configured->empty() || (*configured)[0] != '/') return std::nullopt;
  // System calls stop at a NUL, so the disk would be asked about a shorter path than the text
  // holds.
  if (configured->find('\0') != std::string::npos) return std::nullopt;
  // ".." would let the text differ from where it leads; a real home never needs it.
  for (auto part : path_components(*configured))
    if (part == "..") return std::nullopt;
  auto facts = stat_facts(*configured);
  if (!facts || !facts->is_dir()) return std::nullopt;
  auto canonical = resolve_canonical_path(*configured);
  if (!canonical) return std::nullopt;
  HomeBoundary home{without_trailing_separators(*configured), *canonical};
  // A link that leads to a system folder can pass by its text and is caught by its canonical form.
  if (is_system_boundary_path(home.path, roots) || is_system_boundary_path(home.canonical, roots))
    return std::nullopt;
  return home;
}

std::optional<HomeBoundary> validated_home(const SystemRoots& roots) {
  return validate_home(home_dir(), roots);
}

}  // namespace pt
