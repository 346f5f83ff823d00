/*
 * Works out the folders cleaning may touch and tests paths against them. clean_roots gathers the
 * home boundary and the temporary folder, each in configured and canonical form; the predicates
 * then compare path text only. The wide test accepts a root itself, while the strict ones demand a
 * canonical path below a canonical root.
 */
#include "removal/clean_roots.hpp"

#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"

namespace pt {

CleanRoots clean_roots(const SystemRoots& roots) {
  CleanRoots out;
  out.home = validated_home(roots);
  out.temp_folders = roots.resolve(kTempFoldersRoot);
  auto canonical = resolve_canonical_path(out.temp_folders);
  // When resolving fails, for example because the folder does not exist, the configured text
  // stands in for both forms.
  out.temp_folders_canonical = canonical ? *canonical : out.temp_folders;
  // A root that resolves to "/" would allow everything; it allows nothing instead.
  if (path_components(out.temp_folders).size() <= 1 ||
      path_components(out.temp_folders_canonical).size() <= 1)
    out.temp_folders.clear(), out.temp_folders_canonical.clear();
  return out;
}

bool is_allowed_clean_root(const std::string& path, const CleanRoots& roots) {
  if (roots.home && (path_equal_or_under(path, roots.home->path) ||
                     path_equal_or_under(path, roots.home->canonical)))
    return true;
  return path_equal_or_under(path, roots.temp_folders) ||
         path_equal_or_under(path, roots.temp_folders_canonical);
}

// Works out the roots anew on every call; with many paths, build CleanRoots once and use the other
// overload.
bool is_allowed_clean_root(const std::string& path, const SystemRoots& roots) {
  return is_allowed_clean_root(path, clean_roots(roots));
}

// Without a validated home this is false for every path, so nothing passes as inside it.
bool is_strictly_inside_home(const std::string& canonical, const CleanRoots& roots) {
  return roots.home && path_strictly_under(canonical, roots.home->canonical);
}

bool is_strictly_inside_clean_root(const std::string& canonical, const CleanRoots& roots) {
  return is_strictly_inside_home(canonical, roots) ||
         path_strictly_under(canonical, roots.temp_folders_canonical);
}

}  // namespace pt
