#pragma once
// Paths are byte strings; "under" and "equal" compare whole components.
#include <string>
#include <string_view>
#include <vector>

namespace pt {

std::vector<std::string_view> path_components(std::string_view path);
// The last of path_components(path), found without listing the others; empty when
// there is none.
std::string_view path_last_component(std::string_view path);
// True when `path` equals `base` or lies below it (component-wise; repeated and
// trailing slashes do not matter; ".." is not resolved).
bool path_equal_or_under(std::string_view path, std::string_view base);
// True when `path` equals or lies below any of `bases`.
bool path_equal_or_under_any(std::string_view path, const std::vector<std::string>& bases);
// True only when `path` lies below `base`, never equal to it.
bool path_strictly_under(std::string_view path, std::string_view base);
bool path_equal(std::string_view a, std::string_view b);
// Usual join: an absolute `rest` replaces `base`.
std::string path_join(std::string_view base, std::string_view rest);
// `path` without trailing "/" ("/" itself stays).
std::string_view without_trailing_slashes(std::string_view path);
std::string path_file_name(std::string_view path);
std::string path_parent(std::string_view path);

}  // namespace pt
