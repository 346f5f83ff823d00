/*
 * Tests a path against each listed folder twice, as the list spells it and as the given roots
 * resolve it, and stops at the first hit; both spellings are checked component by component.
 */
#include "removal/system_folders.hpp"

#include <array>

#include "util/byte_path.hpp"

namespace pt {
namespace {

constexpr std::array<std::string_view, 15> kSystemFolders = {
    "/System", "/bin", "/sbin", "/usr",  "/etc", "/var",   "/private", "/Library",
    "/proc",   "/sys", "/dev",  "/boot", "/lib", "/lib64", "/run"};

}  // namespace

std::span<const std::string_view> system_folders() {
  return kSystemFolders;
}

bool is_system_folder_path(std::string_view path, const SystemRoots& roots) {
  for (auto folder : kSystemFolders)
    if (path_equal_or_under(path, folder) || path_equal_or_under(path, roots.resolve(folder)))
      return true;
  return false;
}

}  // namespace pt
