// export_clean_history_report: writes the report of one history entry to the path the
// user chose and answers that path.
#include "commands/command_handlers.hpp"
#include "commands/export/clean_history_report.hpp"
#include "commands/export/export_target.hpp"
#include "lib/clean_history_store.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/replace_file.hpp"
#include "util/text.hpp"

namespace pt {

Result<Json> cmd_export_clean_history_report(AppContext& ctx, ArgReader& args) {
  auto entry_id = args.required_text("entryId");
  if (!entry_id) return fail(entry_id.error());
  auto output = args.required_text("outputPath");
  if (!output) return fail(output.error());

  // A path of white space only becomes empty here and is refused like a missing choice.
  std::string path = trim_white_space(*output);
  if (path.empty()) return fail("请选择导出路径");
  // The history is loaded with the retention applied, so an entry it drops counts as not found.
  auto entries = load_pruned_clean_history(history_retention(ctx));
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const CleanHistoryEntry& e) { return e.id == *entry_id; });
  // Decided before the export folder is opened or created, so an unknown id leaves no new folder
  // behind.
  if (it == entries.end()) return fail("找不到清理记录");
  if (auto target = check_export_target(path); !target) return fail(target.error());
  auto folder = open_export_folder(path, "创建导出目录失败: ");
  if (!folder) return fail(folder.error());
  // The report is written through the folder's open handle and the name within it, not by
  // resolving the full path again.
  if (auto written =
          replace_file_at(folder->dir.get(), folder->name, clean_history_report_text(*it));
      !written)
    return fail("写入清理报告失败: " + written.error());
  // Answers the trimmed path; bytes that are not valid UTF-8 are replaced for the JSON text only,
  // not in the file's name.
  return Json(lossy_utf8(path));
}

}  // namespace pt
