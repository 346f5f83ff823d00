// export_scan_result: writes a stored scan (filtered by the current exclusions)
// as pretty JSON to a path the user chose.
#include <optional>
#include <string>

#include "commands/command_handlers.hpp"
#include "commands/export/export_target.hpp"
#include "lib/log_files.hpp"
#include "lib/prefs_store.hpp"
#include "scanner/scan_lookup.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/replace_file.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// The text after the last dot of the last component; none when the component
// has no dot or its only dot is the first character (".json"); "" for a
// trailing dot.
std::optional<std::string> file_extension(const std::string& path) {
  std::string name = path_file_name(path);
  if (name == "..") return std::nullopt;
  auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return name.substr(dot + 1);
}

bool selects_json(const std::string& path) {
  auto ext = file_extension(path);
  return !ext || ascii_lower(*ext) == "json";
}

}  // namespace

Result<Json> cmd_export_scan_result(AppContext& ctx, ArgReader& args) {
  auto scan_id = args.optional_text("scanId");
  if (!scan_id) return fail(scan_id.error());
  auto output_path = args.required_text("outputPath");
  if (!output_path) return fail(output_path.error());

  Prefs prefs = load_prefs_or_default(ctx);
  auto result = find_scan_result(*ctx.state->scan_results, *scan_id);
  if (!result) return fail("没有可导出的扫描结果");
  apply_scan_exclusions(*result, prefs);

  std::string path = trim_white_space(*output_path);
  if (path.empty()) return fail("请选择导出路径");
  if (!selects_json(path)) return fail("扫描结果只支持导出 JSON");
  if (auto target = check_export_target(path); !target) return fail(target.error());
  auto folder = open_export_folder(path, "创建导出目录失败: ");
  if (!folder) return fail(folder.error());
  if (auto written =
          replace_file_at(folder->dir.get(), folder->name, write_scan_result_json(*result));
      !written) {
    return fail("写入导出文件失败: " + written.error());
  }
  Json context = Json::object();
  context["format"] = "json";
  context["outputPathBytes"] = path.size();
  context["scanId"] = result->scan_id;
  log_backend("info", "scan.export", "Scan result exported", context);
  return Json(lossy_utf8(path));
}

}  // namespace pt
