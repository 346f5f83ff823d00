#pragma once
// The file name's stem and extension, read the usual way: "Foo Bar.app" has the stem
// "Foo Bar" and the extension "app"; ".hidden" has no extension; a trailing "/" is
// ignored.
#include <optional>
#include <string>
#include <string_view>

namespace pt {

// None for "", "/", "." and "..".
std::optional<std::string> path_file_name_part(std::string_view path);
std::optional<std::string> path_file_stem(std::string_view path);
// The text after the last "." of the file name; "" for "name."; none without a dot.
std::optional<std::string> path_extension(std::string_view path);

}  // namespace pt
