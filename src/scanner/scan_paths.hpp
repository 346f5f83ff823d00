#pragma once
// Path helpers of the category scanners: the order paths are sorted in, clipping a
// location to the scan's roots, requested roots that exist, and home-relative
// patterns expanded one component at a time.
#include <string>
#include <string_view>
#include <vector>

namespace pt {

// Component by component (so "a/b" sorts before "a.b"); the root before names.
bool path_order_less(std::string_view a, std::string_view b);
// Sorts in path order and drops paths equal (by components) to the one before.
void sort_paths(std::vector<std::string>& paths);

// The path where it lies at or under a root, the root where the root lies under the
// path; sorted, without repeats. No roots: nothing.
std::vector<std::string> clip_to_roots(const std::string& path,
                                       const std::vector<std::string>& roots);

// Entries blank after trimming are passed over; the rest, as written, go through
// expand_tilde and are kept when they exist (following links). Order and repeats kept.
std::vector<std::string> existing_expanded_paths(const std::vector<std::string>& texts);

// Each pattern joined to the home folder; one with "*", "?" or "[" expanded per path
// component (case-sensitive, dot names included, an invalid pattern gives nothing).
// Existing paths only (following links), sorted in path order, without repeats.
std::vector<std::string> expand_home_patterns(const std::vector<std::string>& patterns);
// One absolute pattern expanded the same way: existing paths, sorted in path order.
std::vector<std::string> expand_path_pattern(const std::string& pattern);

}  // namespace pt
