// get_ai_analysis_result: the background analysis of a scan, from memory while the
// program runs, else from its file; null when there is none. Never rejects after
// reading its argument.
#include <memory>
#include <optional>

#include "ai/analysis/ai_analysis_result.hpp"
#include "commands/command_handlers.hpp"
#include "scanner/stored_scan_results.hpp"
#include "util/files.hpp"
#include "util/ids.hpp"

namespace pt {
namespace {

std::shared_ptr<const AiAnalysisResult> stored_analysis(AppState& state,
                                                        const std::string& scan_id) {
  std::shared_ptr<const AiAnalysisResult> found;
  state.ai_analyses->read([&](auto& store) {
    auto it = store.find(scan_id);
    if (it != store.end()) found = it->second;
  });
  return found;
}

// Only ids that can only name a file inside the data folder reach the file system;
// what is read is not kept.
std::optional<AiAnalysisResult> analysis_from_file(const std::string& scan_id) {
  if (scan_id.empty() || !is_file_safe_id(scan_id)) return std::nullopt;
  auto path = scan_ai_file(scan_id);
  if (!path) return std::nullopt;
  // It names items of its scan: no larger than the scan's own file may be.
  auto bytes = read_file_up_to(*path, kScanResultMaxBytes);
  if (!bytes || !*bytes) return std::nullopt;
  auto result = read_ai_analysis_result(**bytes);
  if (!result) return std::nullopt;
  return std::move(*result);
}

}  // namespace

Result<Json> cmd_get_ai_analysis_result(AppContext& ctx, ArgReader& args) {
  auto scan_id = args.required_text("scanId");
  if (!scan_id) return fail(scan_id.error());
  if (auto stored = stored_analysis(*ctx.state, *scan_id))
    return ai_analysis_result_to_json(*stored);
  if (auto read = analysis_from_file(*scan_id)) return ai_analysis_result_to_json(*read);
  return Json(nullptr);
}

}  // namespace pt
