#include "removal/home_boundary.hpp"

#include "removal/canonical_path.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/fs/file_identity.hpp"

namespace pt {
namespace {

const char* const kSystemFolders[] = {"/System", "/bin",     "/sbin",    "/usr",   "/etc",
                                      "/var",    "/private", "/Library", "/proc",  "/sys",
                                      "/dev",    "/boot",    "/lib",     "/lib64", "/run"};

std::string without_trailing_slashes(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

}  // namespace

bool is_system_boundary_path(const std::string& path) {
  if (path_components(path).size() <= 1) return true;  // "/" or nothing
  for (const char* folder : kSystemFolders)
    if (path_equal_or_under(path, folder)) return true;
  return false;
}

std::optional<HomeBoundary> validate_home(const std::optional<std::string>& configured) {
  if (!configured || configured->empty() || (*configured)[0] != '/') return std::nullopt;
  if (configured->find('\0') != std::string::npos) return std::nullopt;
  // ".." would let the text differ from where it leads; a real home never needs it.
  for (auto part : path_components(*configured))
    if (part == "..") return std::nullopt;
  auto facts = stat_facts(*configured);
  if (!facts || !facts->is_dir()) return std::nullopt;
  auto canonical = resolve_canonical_path(*configured);
  if (!canonical) return std::nullopt;
  HomeBoundary home{without_trailing_slashes(*configured), *canonical};
  if (is_system_boundary_path(home.path) || is_system_boundary_path(home.canonical))
    return std::nullopt;
  return home;
}

std::optional<HomeBoundary> validated_home() {
  return validate_home(home_dir());
}

}  // namespace pt
