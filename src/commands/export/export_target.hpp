#pragma once
// Exports go wherever the user chooses, except onto the program's own files.
#include <string>
#include <string_view>

#include "util/fs/unique_fd.hpp"
#include "util/result.hpp"

namespace pt {

inline constexpr const char* kExportIntoAppData = "不能导出到应用数据文件夹，请选择其他位置";

// Refuses (kExportIntoAppData) a path whose canonical form lies in the application data
// folder (reached directly, through a linked folder or a link at the path itself,
// dangling or not), and an existing file that is one of that folder's files under
// another name (same device and inode: a hard link). Called before anything is made, so a
// refused export changes nothing. A target that is the export's own `source` file is let
// through (the copy then writes nothing).
Status check_export_target(const std::string& path, const std::string* source = nullptr);

// Whether `path` names the file `source` itself (links followed).
bool names_source_file(const std::string& path, const std::string& source);

// The folder an export is written into, opened once: the file is then created, renamed
// and removed only through `dir`, so a folder swapped for a link after the checks is
// never written.
struct ExportFolder {
  UniqueFd dir;
  std::string name;  // the target's name in `dir`
};

// Opens the folder above `path`, making the missing ones. Each folder is checked on its
// handle before anything is made in it: the data folder, or any folder below it (its
// ancestors reached through "..", whatever names led there), is refused with
// kExportIntoAppData. A folder that cannot be made or opened fails with `failed_prefix`
// and the system's text.
Result<ExportFolder> open_export_folder(const std::string& path, std::string_view failed_prefix);

}  // namespace pt
