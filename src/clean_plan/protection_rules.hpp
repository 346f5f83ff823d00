#pragma once
// What the one-click cleanup never removes: the user's excluded and whitelisted paths
// and a fixed list of valuable caches (downloaded models, build repositories, iCloud
// documents, system index caches). The planner marks such items protected; the job
// asks again right before acting.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

struct Prefs;

// The twenty built-in patterns, "~" standing for the home folder.
const std::vector<std::string>& builtin_protected_patterns();

// Anchored, case-sensitive glob; "*", "?" and classes also match "/" and a leading
// "."; a pattern that does not compile matches nothing.
bool glob_matches_path(std::string_view pattern, std::string_view text);

// One pattern (trimmed, a leading "~" expanded) against a path and its canonical form.
// A pattern holding "*", "?" or "[" is a glob; any other is a literal path that
// protects itself and everything below it. `also_literal` makes a glob-looking
// pattern protect its literal path too (a folder really named "[old]").
bool path_matches_protect_pattern(const std::string& path,
                                  const std::optional<std::string>& canonical,
                                  std::string_view pattern, bool also_literal = false);

// True when removing `path` (or its canonical form) would take something the pattern
// protects with it: a literal pattern lies strictly below it (whether or not it
// exists yet), or a glob's matches all lie below it and the folder of the glob's fixed
// beginning holds an entry that starts with the glob's fixed text.
bool protect_pattern_inside(const std::string& path, const std::optional<std::string>& canonical,
                            std::string_view pattern, bool also_literal = false);

// The excluded paths, then the whitelist, then the built-in patterns: the path, or
// something inside it, is protected. The program's own data folder, everything in it
// and every folder holding it are protected as well.
bool is_protected_by_rules(const std::string& path, const Prefs& prefs);

// The removal-time test: is_protected_by_rules, plus a comparison by device and inode
// of the user's entries and the fixed literal paths with the canonical path and its
// folders (an entry written through a link or in another letter case).
bool is_protected_at_removal(const std::string& path, const std::string& canonical,
                             const Prefs& prefs);

}  // namespace pt
