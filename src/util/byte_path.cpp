/*
 * Splits, compares and joins paths purely as text, without touching the disk or resolving links.
 * Comparisons go component by component, so "/a/bc" is not under "/a/b", while joining, file name
 * and parent work on the raw string. Returned views point into the caller's text, which must
 * outlive them.
 */
#include "util/byte_path.hpp"

#include <algorithm>

namespace pt {

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // The root is a component of its own, which keeps "/a" from equalling the relative "a".
  if (!path.empty() && path[0] == '/') out.emplace_back(path.substr(0, 1));
  while (i < path.size()) {
    while (i < path.size() && path[i] == '/') ++i;
    std::size_t start = i;
    while (i < path.size() && path[i] != '/') ++i;
    if (i > start) {
      std::string_view part = path.substr(start, i - start);
      // "." components in the middle carry no meaning for comparisons.
      if (part != "." || out.empty()) out.push_back(part);
    }
  }
  return out;
}

std::string_view path_last_component(std::string_view path) {
  // The last component that is not "."; path_components keeps a "." only as the first
  // component of a relative path, and "/" heads an absolute one.
  std::size_t end = path.size();
  // For "a/b/./" the first round finds "." and moves on to the left, and the second returns "b".
  while (end > 0) {
    while (end > 0 && path[end - 1] == '/') --end;
    std::size_t start = end;
    while (start > 0 && path[start - 1] != '/') --start;
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") return part;
    end = start;
  }
  // Reached only when nothing but slashes and dots was found: "/." gives "/", "./." gives ".".
  if (path.empty()) return {};
  return path[0] == '/' ? path.substr(0, 1) : std::string_view(".");
}

bool path_equal_or_under(std::string_view path, std::string_view base) {
  auto p = path_components(path);
  auto b = path_components(base);
  // An empty base would otherwise match every path, since the loop would compare nothing.
  if (b.empty() || b.size() > p.size()) return false;
  for (std::size_t i = 0; i < b.size(); ++i)
    if (p[i] != b[i]) return false;
  return true;
}

bool path_equal_or_under_any(std::string_view path, const std::vector<std::string>& bases) {
  return std::any_of(bases.begin(), bases.end(),
                     [&](const std::string& base) { return path_equal_or_under(path, base); });
}

bool path_strictly_under(std::string_view path, std::string_view base) {
  // Once `base` is known to be a prefix, a higher component count means at least one level below.
  return path_equal_or_under(path, base) &&
         path_components(path).size() > path_components(base).size();
}

bool path_equal(std::string_view a, std::string_view b) {
  return path_components(a) == path_components(b);
}

std::string path_join(std::string_view base, std::string_view rest) {
  if (!rest.empty() && rest[0] == '/') return std::string(rest);
  std::string out(base);
  // Without this, joining "a" to an empty base would give the absolute "/a".
  if (out.empty()) return std::string(rest);
  // The slash is added even for an empty `rest`: "/a" joined with "" gives "/a/".
  if (out.back() != '/') out += '/';
  out += rest;
  return out;
}

std::string_view without_trailing_slashes(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path;
}

std::string path_file_name(std::string_view path) {
  path = without_trailing_slashes(path);
  auto pos = path.rfind('/');
  // "/" gives an empty name, and "a/." gives ".", unlike path_last_component.
  return std::string(pos == std::string_view::npos ? path : path.substr(pos + 1));
}

std::string path_parent(std::string_view path) {
  path = without_trailing_slashes(path);
  auto pos = path.rfind('/');
  // A bare name has no parent text; create_dirs ends its recursion on this, and open_folder reads
  // it as the working folder.
  if (pos == std::string_view::npos) return {};
  if (pos == 0) return "/";
  return std::string(path.substr(0, pos));
}

}  // namespace pt
