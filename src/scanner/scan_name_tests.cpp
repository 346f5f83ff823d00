/*
 * Classifies names and paths by their text alone, without touching the disk. The hidden-name tests
 * come in two forms that agree on what counts as hidden, one for a whole path and one for a single
 * name. The temporary-path test builds on the developer folder list and then adds substring,
 * prefix and suffix checks.
 */
#include "scanner/scan_name_tests.hpp"

#include <array>

#include "util/byte_path.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::array<std::string_view, 23> kDevDirNames = {
    ".m2",         "Pods",        ".tox",         "venv",          ".yarn",        ".next",
    ".nuxt",       ".vite",       ".venv",        ".turbo",        "target",       ".build",
    ".gradle",     ".dart_tool",  ".pnpm-store",  ".svelte-kit",   "__pycache__",  ".mypy_cache",
    ".ruff_cache", "DerivedData", "node_modules", ".parcel-cache", ".pytest_cache"};

bool ends_with(std::string_view s, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a name shorter than
  // the suffix.
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

}  // namespace

bool is_hidden_name(std::string_view path) {
  auto parts = path_components(path);
  if (parts.empty()) return false;
  std::string_view name = parts.back();
  if (name == "/" || name == "." || name == ".." || !is_valid_utf8(name)) return false;
  return name[0] == '.';
}

bool is_hidden_child_name(std::string_view name) {
  if (name.empty() || name[0] != '.' || name == "." || name == "..") return false;
  return is_valid_utf8(name);
}

bool is_dev_dir_name(std::string_view name) {
  for (auto n : kDevDirNames)
    if (n == name) return true;
  return false;
}

bool has_dev_dir_component(std::string_view path) {
  for (auto c : path_components(path))
    if (is_dev_dir_name(c)) return true;
  return false;
}

bool is_system_temp_path(std::string_view path, const SystemRoots& roots) {
  if (has_dev_dir_component(path)) return true;
  std::string text = lossy_utf8(path);
  // The closing slash matters: "/Library/Caches/x" matches, but a path ending in "/Library/Caches"
  // does not.
  if (text.find("/Library/Caches/") != std::string::npos ||
      text.find("/Library/Application Support/") != std::string::npos)
    return true;
  std::string temp = roots.resolve("/private/var/folders/");
  if (text.size() >= temp.size() && text.compare(0, temp.size(), temp) == 0) return true;
  for (auto c : path_components(path)) {
    // Lower-casing lets "A.Framework" and ".Next" match here, while the developer folder test
    // above is case-sensitive.
    std::string lower = ascii_lower(c);
    if (ends_with(lower, ".framework") || ends_with(lower, ".xcframework") || lower == ".next" ||
        lower == ".nuxt" || lower == ".turbo")
      return true;
  }
  return false;
}

}  // namespace pt
