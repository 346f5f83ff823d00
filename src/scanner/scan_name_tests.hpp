#pragma once
// Tests on paths and names shared by the index walk and the category builders.
#include <string>
#include <string_view>

#include "platform/system_roots.hpp"

namespace pt {

// The last component exists, is valid UTF-8, is not empty and begins with ".".
bool is_hidden_name(std::string_view path);
// is_hidden_name for one listed name, without splitting a path.
bool is_hidden_child_name(std::string_view name);
// One of the 23 developer folder names (case-sensitive).
bool is_dev_dir_name(std::string_view name);
// Some component of the path is a developer folder name.
bool has_dev_dir_component(std::string_view path);
// Left out of the large-file search: inside a developer folder, a Library cache or
// support folder, the system's temporary folders (below `/private/var/folders`, as
// `roots` resolves it), or a framework or front-end build folder.
bool is_system_temp_path(std::string_view path, const SystemRoots& roots = {});

}  // namespace pt
