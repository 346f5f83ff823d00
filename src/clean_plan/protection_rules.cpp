#include "clean_plan/protection_rules.hpp"

#include <dirent.h>

#include <memory>

#include "lib/prefs.hpp"
#include "removal/excluded_paths_at_removal.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/canonical_path.hpp"
#include "util/glob.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::string_view kGlobChars = "*?[";

struct ExpandedPattern {
  std::string text;  // trimmed, "~" expanded
  bool glob = false;
};

std::optional<ExpandedPattern> expand_pattern(std::string_view pattern) {
  std::string trimmed = trim_white_space(pattern);
  if (trimmed.empty()) return std::nullopt;
  ExpandedPattern out;
  out.text = expand_tilde(trimmed);
  out.glob = out.text.find_first_of(kGlobChars) != std::string::npos;
  return out;
}

// `item` with one trailing "/", so a text-prefix test compares whole components.
std::string with_separator(std::string_view path) {
  std::string item(without_trailing_slashes(path));
  if (item.empty() || item.back() != '/') item += '/';
  return item;
}

// Some entry of `folder` has a name beginning with `start`.
bool folder_has_entry_starting_with(const std::string& folder, std::string_view start) {
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.c_str()));
  if (!dir) return false;
  while (struct dirent* e = ::readdir(dir.get())) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    if (name.starts_with(start)) return true;
  }
  return false;
}

// Every match of a glob begins with its text before the first wildcard; wildcards
// also match "/", so all matches lie below the folder part of that text.
bool glob_inside(const std::string& item, const std::string& pattern) {
  std::string fixed = pattern.substr(0, pattern.find_first_of(kGlobChars));
  if (!fixed.starts_with(with_separator(item))) return false;
  auto slash = fixed.rfind('/');
  std::string folder = slash == 0 ? "/" : fixed.substr(0, slash);
  return folder_has_entry_starting_with(folder, std::string_view(fixed).substr(slash + 1));
}

std::optional<std::string> canonical_of(const std::string& path) {
  auto c = resolve_canonical_path(path);
  if (!c) return std::nullopt;
  return *c;
}

// The user's entries protect as written and literally; the built-in ones are known.
template <class Test>
bool any_rule(const Prefs& prefs, Test test) {
  for (const auto& entry : prefs.excludedPaths)
    if (test(entry, true)) return true;
  for (const auto& entry : prefs.cleanWhitelistPaths)
    if (test(entry, true)) return true;
  for (const auto& pattern : builtin_protected_patterns())
    if (test(pattern, false)) return true;
  return false;
}

bool touches_own_data_folder(const std::string& path, const std::optional<std::string>& canonical) {
  auto own = app_data_dir();
  if (!own) return false;
  auto related = [&](const std::string& p) {
    return path_equal_or_under(p, *own) || path_equal_or_under(*own, p);
  };
  if (related(path) || (canonical && related(*canonical))) return true;
  auto own_canonical = canonical_of(*own);
  if (!own_canonical) return false;
  return path_equal_or_under(path, *own_canonical) ||
         (canonical && (path_equal_or_under(*canonical, *own_canonical) ||
                        path_equal_or_under(*own_canonical, *canonical)));
}

}  // namespace

const std::vector<std::string>& builtin_protected_patterns() {
  static const std::vector<std::string> patterns = {
      "~/Library/Caches/ms-playwright*",
      "~/.cache/huggingface*",
      "~/.m2/repository/*",
      "~/.gradle/caches/*",
      "~/.gradle/daemon/*",
      "~/.ollama/models/*",
      "~/Library/Caches/com.nssurge.surge-mac/*",
      "~/Library/Application Support/com.nssurge.surge-mac/*",
      "~/Library/Caches/org.R-project.R/R/renv/*",
      "~/Library/Caches/pypoetry/virtualenvs*",
      "~/Library/Caches/JetBrains*",
      "~/Library/Caches/com.jetbrains.toolbox*",
      "~/Library/Caches/tealdeer/tldr-pages",
      "~/Library/Application Support/JetBrains*",
      "~/Library/Caches/com.apple.finder",
      "~/Library/Mobile Documents*",
      "~/Library/Caches/com.apple.FontRegistry*",
      "~/Library/Caches/com.apple.spotlight*",
      "~/Library/Caches/com.apple.Spotlight*",
      "~/Library/Caches/CloudKit*",
  };
  return patterns;
}

bool glob_matches_path(std::string_view pattern, std::string_view text) {
  // Every match begins with the pattern's text before its first wildcard, so most
  // paths are turned away without compiling it. Compared as bytes only when both are
  // valid UTF-8, where that is the same as comparing code points.
  std::string_view fixed = pattern.substr(0, pattern.find_first_of(kGlobChars));
  if (!text.starts_with(fixed) && is_valid_utf8(fixed) && is_valid_utf8(text)) return false;
  auto compiled = GlobPattern::compile(pattern);
  return compiled && compiled->matches(text);
}

bool path_matches_protect_pattern(const std::string& path,
                                  const std::optional<std::string>& canonical,
                                  std::string_view pattern, bool also_literal) {
  auto p = expand_pattern(pattern);
  if (!p) return false;
  if (p->glob) {
    if (glob_matches_path(p->text, lossy_utf8(path))) return true;
    if (canonical && glob_matches_path(p->text, lossy_utf8(*canonical))) return true;
    if (!also_literal) return false;
  }
  if (path_equal_or_under(path, p->text)) return true;
  return canonical && path_equal_or_under(*canonical, p->text);
}

bool protect_pattern_inside(const std::string& path, const std::optional<std::string>& canonical,
                            std::string_view pattern, bool also_literal) {
  auto p = expand_pattern(pattern);
  if (!p) return false;
  // A literal path below the item protects the item by its text alone, as for the
  // clean job; a glob only when something there can match it.
  if (!p->glob || also_literal) {
    if (excluded_path_inside(path, canonical.value_or(""), {p->text})) return true;
  }
  if (!p->glob) return false;
  return glob_inside(path, p->text) ||
         (canonical && *canonical != path && glob_inside(*canonical, p->text));
}

bool is_protected_by_rules(const std::string& path, const Prefs& prefs) {
  auto canonical = canonical_of(path);
  if (any_rule(prefs, [&](const std::string& pattern, bool user) {
        return path_matches_protect_pattern(path, canonical, pattern, user) ||
               protect_pattern_inside(path, canonical, pattern, user);
      }))
    return true;
  return touches_own_data_folder(path, canonical);
}

bool is_protected_at_removal(const std::string& path, const std::string& canonical,
                             const Prefs& prefs) {
  if (is_protected_by_rules(path, prefs)) return true;
  std::vector<std::string> literal_entries = prefs.excludedPaths;
  literal_entries.insert(literal_entries.end(), prefs.cleanWhitelistPaths.begin(),
                         prefs.cleanWhitelistPaths.end());
  for (const auto& pattern : builtin_protected_patterns())
    if (pattern.find_first_of(kGlobChars) == std::string::npos) literal_entries.push_back(pattern);
  if (auto own = app_data_dir()) literal_entries.push_back(*own);
  return excluded_by_identity(canonical, literal_entries);
}

}  // namespace pt
