/*
 * Decides whether a path falls under a cleanup rule's pattern. `path_matches_pattern` picks the
 * way: a pattern with glob characters is compared as normalised text, a literal one by path
 * components. The other functions prepare the two sides for that.
 */
#include "scanner/rule_patterns.hpp"

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/glob.hpp"
#include "util/text.hpp"

namespace pt {

bool has_glob_chars(std::string_view text) {
  return text.find_first_of("*?[") != std::string_view::npos;
}

std::string strip_glob_suffix(std::string_view pattern) {
  auto strip = [&](std::string_view suffix) {
    while (pattern.size() >= suffix.size() &&
           pattern.substr(pattern.size() - suffix.size()) == suffix)
      pattern.remove_suffix(suffix.size());
  };
  strip("/**");
  strip("/*");
  return expand_tilde(std::string(pattern));
}

std::string normalize_separators(std::string_view path) {
  std::string text = lossy_utf8(path);
  for (char& c : text)
    if (c == '\\') c = '/';
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

std::string normalize_pattern_path(std::string_view pattern) {
  return normalize_separators(expand_tilde(std::string(pattern)));
}

bool glob_matches(std::string_view text, std::string_view pattern) {
  auto compiled = GlobPattern::compile(pattern);
  if (compiled && compiled->matches(text)) return true;
  if (pattern.starts_with("**/")) {
    auto rest = GlobPattern::compile(pattern.substr(3));
    return rest && rest->matches(text);
  }
  return false;
}

// A blank pattern matches nothing. In the literal case no "*" is left to strip, so
// `strip_glob_suffix` only expands the "~".
bool path_matches_pattern(std::string_view path, std::string_view pattern) {
  std::string trimmed = trim_white_space(pattern);
  if (trimmed.empty()) return false;
  if (has_glob_chars(trimmed))
    return glob_matches(normalize_separators(path), normalize_pattern_path(trimmed));
  return path_equal_or_under(path, strip_glob_suffix(trimmed));
}

}  // namespace pt
