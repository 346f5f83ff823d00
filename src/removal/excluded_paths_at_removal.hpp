#pragma once
// Exclusion tests that only the removal adds to the display-time test (an item in or
// equal to an entry): they refuse more, never less.
#include <optional>
#include <string>
#include <vector>

namespace pt {

// An entry (trimmed, a leading "~" expanded) lies strictly below `path` or below
// `canonical`: removing the item would take the excluded path with it.
bool excluded_path_inside(const std::string& path, const std::string& canonical,
                          const std::vector<std::string>& entries);

// By device and inode, for entries that exist: an entry (links followed) is the
// object at `canonical` or one of its folders, or the object at `canonical` is one of
// the folders of an entry. This also catches entries written through a link or in
// another letter case or Unicode form on file systems that ignore those.
bool excluded_by_identity(const std::string& canonical, const std::vector<std::string>& entries);

// The whole removal-time test: `path` or `canonical` equals or lies in an entry (by
// text, whole components), an entry lies inside either, or they match by identity.
bool excluded_at_removal(const std::string& path, const std::optional<std::string>& canonical,
                         const std::vector<std::string>& entries);

}  // namespace pt
