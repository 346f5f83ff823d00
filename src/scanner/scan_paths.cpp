/*
 * Orders, clips and expands the paths a scan works on. Sorting and dropping repeats go through one
 * component-wise order, which clipping and both pattern expansions use for their final lists. A
 * pattern is expanded breadth first: a list of partial paths grows by one component at a time, and
 * existence is checked once the whole pattern has been used. Expanding requested paths is the
 * exception, since it keeps the caller's order and repeats.
 */
#include "scanner/scan_paths.hpp"

#include <dirent.h>

#include <algorithm>
#include <memory>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/glob.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// The rank of a component kind: the root, a leading ".", "..", then names.
int component_rank(std::string_view c, std::size_t index) {
  // The root and a leading "." have their own ranks only at index 0; ".." ranks before names
  // wherever it stands.
  if (index == 0 && c == "/") return 0;
  if (index == 0 && c == ".") return 1;
  if (c == "..") return 2;
  return 3;
}

bool has_glob_chars(std::string_view s) {
  return s.find_first_of("*?[") != std::string_view::npos;
}

// Names in a folder (following a link to it), "." and ".." left out.
std::vector<std::string> list_names(const std::string& dir) {
  std::vector<std::string> out;
  // The handle closes itself on every way out. A folder that cannot be opened gives an empty list,
  // so it simply adds no matches.
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) return out;
  while (struct dirent* e = ::readdir(d.get())) {
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    out.emplace_back(n);
  }
  return out;
}

void expand_pattern(const std::string& joined, std::vector<std::string>& out) {
  std::vector<std::string> current{joined.starts_with("/") ? "/" : "."};
  std::size_t i = 0;
  while (i < joined.size()) {
    while (i < joined.size() && joined[i] == '/') ++i;
    std::size_t start = i;
    while (i < joined.size() && joined[i] != '/') ++i;
    // Only slashes were left, as at the end of "/a/", so there is no further component.
    if (i == start) break;
    std::string_view part(joined.data() + start, i - start);
    std::vector<std::string> next;
    if (!has_glob_chars(part)) {
      for (const auto& dir : current) next.push_back(path_join(dir, part));
    } else {
      auto pattern = GlobPattern::compile(part);
      // Nothing has been added to the output yet, so an invalid component drops this pattern and
      // leaves the results of earlier ones in place.
      if (!pattern) return;
      for (const auto& dir : current)
        for (const auto& name : list_names(dir))
          if (pattern->matches(name)) next.push_back(path_join(dir, name));
    }
    current = std::move(next);
    if (current.empty()) return;
  }
  for (auto& p : current)
    if (path_exists(p)) out.push_back(std::move(p));
}

void expand_one_pattern(const std::string& pattern, std::vector<std::string>& out) {
  if (!has_glob_chars(pattern)) {
    if (path_exists(pattern)) out.push_back(pattern);
  } else {
    expand_pattern(pattern, out);
  }
}

}  // namespace

bool path_order_less(std::string_view a, std::string_view b) {
  auto ca = path_components(a);
  auto cb = path_components(b);
  std::size_t n = std::min(ca.size(), cb.size());
  for (std::size_t i = 0; i < n; ++i) {
    int ra = component_rank(ca[i], i);
    int rb = component_rank(cb[i], i);
    if (ra != rb) return ra < rb;
    if (ca[i] != cb[i]) return ca[i] < cb[i];
  }
  // When all shared components are equal the shorter path goes first, so a folder sorts before
  // what it contains.
  return ca.size() < cb.size();
}

void sort_paths(std::vector<std::string>& paths) {
  // Sorting brings equal paths together, which the removal below relies on since it compares
  // neighbours only. Being stable, it lets the spelling that came first in the input survive.
  std::stable_sort(paths.begin(), paths.end(), [](const std::string& a, const std::string& b) {
    return path_order_less(a, b);
  });
  paths.erase(
      std::unique(paths.begin(), paths.end(),
                  [](const std::string& a, const std::string& b) { return path_equal(a, b); }),
      paths.end());
}

std::vector<std::string> clip_to_roots(const std::string& path,
                                       const std::vector<std::string>& roots) {
  std::vector<std::string> out;
  for (const auto& root : roots) {
    // With path "/u/a" and roots "/u" and "/u/a/b", the first root gives "/u/a" and the second
    // gives "/u/a/b". Both stay, because sorting removes equal paths but not nested ones.
    if (path_equal_or_under(path, root)) {
      out.push_back(path);
    } else if (path_equal_or_under(root, path)) {
      out.push_back(root);
    }
  }
  sort_paths(out);
  return out;
}

std::vector<std::string> existing_expanded_paths(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) {
    if (trim_white_space(t).empty()) continue;
    std::string p = expand_tilde(t);
    if (path_exists(p)) out.push_back(std::move(p));
  }
  return out;
}

std::vector<std::string> expand_home_patterns(const std::vector<std::string>& patterns) {
  std::vector<std::string> out;
  auto home = home_dir();
  if (!home) return out;
  for (const auto& pattern : patterns) expand_one_pattern(path_join(*home, pattern), out);
  sort_paths(out);
  return out;
}

std::vector<std::string> expand_path_pattern(const std::string& pattern) {
  std::vector<std::string> out;
  expand_one_pattern(pattern, out);
  sort_paths(out);
  return out;
}

}  // namespace pt
