// The background AI analysis of a running scan: one request per category the scan
// sends, "ai-analysis-progress" after each step, and the merged result kept (memory and
// scan-ai-{id}.json) before "finished". It ends when the scan drops its end of the
// channel, however the scan ends.
#include "commands/ai/scan_ai_worker.hpp"

#include <chrono>

#include "ai/ai_chat_request.hpp"
#include "ai/analysis/ai_analysis_result.hpp"
#include "ai/analysis/local_ai_plan.hpp"
#include "ai/analysis/merge_ai_results.hpp"
#include "ai/analysis/scan_ai_prompt.hpp"
#include "ai/analysis/scan_ai_reply.hpp"
#include "ai/feedback/ai_feedback_store.hpp"
#include "lib/log_files.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/ids.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

constexpr std::uint32_t kBatchMaxTokens = 1400;
constexpr std::uint64_t kBatchTimeoutS = 60;

struct Progress {
  std::string status;
  const Category* category = nullptr;
  std::uint64_t completed = 0;
  std::optional<std::uint64_t> total;
  const AiAnalysisResult* result = nullptr;
  std::string message;
};

void emit_progress(const AppContext& ctx, const std::string& scan_id, const Progress& p) {
  try {
    Json event = Json::object();
    event["scanId"] = scan_id;
    event["status"] = p.status;
    event["categoryId"] = p.category ? Json(p.category->id) : Json(nullptr);
    event["categoryLabel"] = p.category ? Json(p.category->label) : Json(nullptr);
    event["completedBatches"] = p.completed;
    event["totalBatches"] = p.total ? Json(*p.total) : Json(nullptr);
    event["result"] = p.result ? ai_analysis_result_to_json(*p.result) : Json(nullptr);
    event["message"] = p.message;
    ctx.emit("ai-analysis-progress", event);
  } catch (...) {
  }
}

SortedJson batch_context(const Category& category, const std::string& scan_id,
                         const AiProviderConfig& provider) {
  SortedJson context = SortedJson::object();
  context["category"] = category.id;
  context["itemCount"] = category.items.size();
  context["model"] = provider.model;
  context["providerId"] = provider.id;
  context["scanId"] = scan_id;
  return context;
}

void log_batch(std::string_view level, std::string_view message, const SortedJson& context) {
  log_backend(level, "ai.analysis.batch", message, Json(context));
}

// One category's analysis; none when the request or the reply failed.
std::optional<AiAnalysisResult> analyse_batch(const AppContext& ctx, const std::string& scan_id,
                                              const AiProviderConfig& provider, const Prefs& prefs,
                                              const Category& category) {
  ScanResult scan;
  scan.scan_id = scan_id;
  scan.scanned_at = rfc3339_utc(std::chrono::system_clock::now());
  scan.total_cleanable = category.selected_size;
  scan.categories = {category};
  std::string request =
      "扫描过程中分析当前分类「" + category.label + "」。只给这个分类生成轻量默认清理建议。";
  AiAnalysisResult plan = build_local_ai_plan(request, scan.categories, prefs);
  std::string prompt = build_scan_ai_prompt(request, scan, plan, prefs, load_ai_feedback_summary());

  SortedJson context = batch_context(category, scan_id, provider);
  SortedJson input = context;
  input["promptBytes"] = prompt.size();
  log_batch("info", "AI batch request input", input);
  auto body = send_ai_request(ctx.http_routes, provider, prompt, kBatchMaxTokens, kBatchTimeoutS);
  if (!body) {
    SortedJson failed = context;
    failed.erase("itemCount");
    failed["error"] = body.error();
    log_batch("warn", "AI batch request failed; keeping local category rules", failed);
    return std::nullopt;
  }
  SortedJson output = context;
  output.erase("itemCount");
  output["rawBytes"] = body->size();
  log_batch("info", "AI batch response output", output);
  auto parsed = parse_scan_ai_reply(*body, scan.categories, plan, prefs);
  if (!parsed) {
    output["error"] = parsed.error();
    log_batch("warn", "AI batch response could not be parsed; keeping local category rules",
              output);
    return std::nullopt;
  }
  return std::move(*parsed);
}

void keep(const AppContext& ctx, const std::string& scan_id, const AiAnalysisResult& merged) {
  try {
    (void)ctx.state->ai_analyses->with(
        [&](auto& store) { store[scan_id] = std::make_shared<const AiAnalysisResult>(merged); });
  } catch (...) {
  }
  if (!is_canonical_uuid(scan_id)) return;
  auto path = scan_ai_file(scan_id);
  if (!path) return;
  // A failed write leaves the result in memory only; nobody is told.
  if (create_dirs(path_parent(*path)))
    (void)write_file_atomic(*path, ai_analysis_result_pretty(merged));
}

}  // namespace

void run_scan_ai_worker(AppContext ctx, std::string scan_id, AiProviderConfig provider, Prefs prefs,
                        AiBatchReceiver batches) {
  std::uint64_t done = 0;
  std::vector<AiAnalysisResult> results;
  while (auto category = batches.receive()) {
    emit_progress(ctx, scan_id,
                  {"analyzing", &*category, done, std::nullopt, nullptr,
                   "正在分析「" + category->label + "」"});
    try {
      if (auto result = analyse_batch(ctx, scan_id, provider, prefs, *category))
        results.push_back(std::move(*result));
    } catch (...) {
      // A batch that throws costs only that batch; the worker must still end.
    }
    emit_progress(ctx, scan_id,
                  {"batch-finished", &*category, done + 1, std::nullopt, nullptr,
                   "已完成「" + category->label + "」AI 分析"});
    ++done;
  }
  if (results.empty()) {
    emit_progress(
        ctx, scan_id,
        {"fallback", nullptr, done, done, nullptr, "AI 没有返回可用建议，继续使用本地规则。"});
    return;
  }
  AiAnalysisResult merged = merge_ai_results(results);
  keep(ctx, scan_id, merged);
  emit_progress(ctx, scan_id, {"finished", nullptr, done, done, &merged, "AI 分批建议已生成"});
}

}  // namespace pt
