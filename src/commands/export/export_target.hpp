#pragma once
// Exports go wherever the user chooses, except onto the program's own files.
#include <string>

#include "util/result.hpp"

namespace pt {

inline constexpr const char* kExportIntoAppData = "不能导出到应用数据文件夹，请选择其他位置";

// Refuses (kExportIntoAppData) a path whose canonical form lies in the application data
// folder (reached directly, through a linked folder or a link at the path itself,
// dangling or not), and an existing file that is one of that folder's files under
// another name (same device and inode: a hard link). The path must not hold "." or ".."
// below its nearest existing folder: call it once the parent folders exist. A target that
// is the export's own `source` file is let through (the copy then writes nothing).
Status check_export_target(const std::string& path, const std::string* source = nullptr);

}  // namespace pt
