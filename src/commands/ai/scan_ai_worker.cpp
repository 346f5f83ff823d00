// The background AI analysis of a running scan: one request per category the scan
// sends, "ai-analysis-progress" after each step, and the merged result kept (memory and
// scan-ai-{id}.json) before "finished"; a result that cannot be saved is a "fallback".
// It ends when the scan drops its end of the channel, however the scan ends.
#include "commands/ai/scan_ai_worker.hpp"

#include <chrono>

#include "ai/ai_chat_request.hpp"
#include "ai/ai_key_redaction.hpp"
#include "ai/analysis/ai_analysis_result.hpp"
#include "ai/analysis/local_ai_plan.hpp"
#include "ai/analysis/merge_ai_results.hpp"
#include "ai/analysis/scan_ai_prompt.hpp"
#include "ai/analysis/scan_ai_reply.hpp"
#include "ai/feedback/ai_feedback_store.hpp"
#include "lib/log_files.hpp"
#include "util/byte_path.hpp"
#include "util/exception_text.hpp"
#include "util/files.hpp"
#include "util/ids.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

constexpr std::uint32_t kBatchMaxTokens = 1400;
constexpr std::uint64_t kBatchTimeoutS = 60;
constexpr const char* kNoUsableAdvice = "AI 没有返回可用建议，继续使用本地规则。";
constexpr const char* kNotSaved = "AI 建议保存失败，继续使用本地规则。";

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

// A batch that threw: its text may echo the reply, so the key is kept out of it.
void log_batch_exception(const Category& category, const std::string& scan_id,
                         const AiProviderConfig& provider) noexcept {
  try {
    SortedJson context = batch_context(category, scan_id, provider);
    context["error"] = redact_api_key(current_exception_text(), provider);
    log_batch("error", "AI batch failed; keeping local category rules", context);
  } catch (...) {
  }
}

// scan-ai-{id}.json, for a scan id in UUID form (other ids keep no file).
Status save_analysis(const std::string& scan_id, const AiAnalysisResult& merged) {
  if (!is_canonical_uuid(scan_id)) return {};
  auto path = scan_ai_file(scan_id);
  if (!path) return fail(path.error());
  if (auto made = create_dirs(path_parent(*path)); !made) return made;
  return write_file_atomic(*path, ai_analysis_result_pretty(merged));
}

void log_not_saved(const std::string& scan_id, const std::string& error) {
  log_backend("error", "ai.analysis", "AI analysis could not be saved; keeping local rules",
              Json{{"error", error}, {"file", scan_ai_file_name(scan_id)}, {"scanId", scan_id}});
}

// The file has it already, so a result missing from memory is still found.
void keep_in_memory(const AppContext& ctx, const std::string& scan_id,
                    const AiAnalysisResult& merged) {
  try {
    ctx.state->ai_analyses->update(
        [&](auto& store) { store[scan_id] = std::make_shared<const AiAnalysisResult>(merged); });
  } catch (...) {
    log_backend("warn", "ai.analysis", "AI analysis kept in its file only",
                Json{{"error", current_exception_text()}, {"scanId", scan_id}});
  }
}

}  // namespace

void run_scan_ai_worker(AppContext ctx, std::string scan_id, AiProviderConfig provider, Prefs prefs,
                        AiBatchReceiver batches) {
  run_ai_batches(ctx, scan_id, provider, std::move(batches), [&](const Category& category) {
    return analyse_batch(ctx, scan_id, provider, prefs, category);
  });
}

void run_ai_batches(const AppContext& ctx, const std::string& scan_id,
                    const AiProviderConfig& provider, AiBatchReceiver batches,
                    const BatchAnalysis& analyse) {
  std::uint64_t done = 0;
  std::vector<AiAnalysisResult> results;
  while (auto category = batches.receive()) {
    emit_progress(ctx, scan_id,
                  {"analyzing", &*category, done, std::nullopt, nullptr,
                   "正在分析「" + category->label + "」"});
    try {
      if (auto result = analyse(*category)) results.push_back(std::move(*result));
    } catch (...) {
      // A batch that throws costs only that batch; the worker must still end.
      log_batch_exception(*category, scan_id, provider);
    }
    emit_progress(ctx, scan_id,
                  {"batch-finished", &*category, done + 1, std::nullopt, nullptr,
                   "已完成「" + category->label + "」AI 分析"});
    ++done;
  }
  if (results.empty()) {
    emit_progress(ctx, scan_id, {"fallback", nullptr, done, done, nullptr, kNoUsableAdvice});
    return;
  }
  AiAnalysisResult merged = merge_ai_results(results);
  // An analysis that cannot be saved falls back and is kept nowhere, so the event and
  // get_ai_analysis_result tell the same, now and after a restart.
  if (auto saved = save_analysis(scan_id, merged); !saved) {
    log_not_saved(scan_id, saved.error());
    emit_progress(ctx, scan_id, {"fallback", nullptr, done, done, nullptr, kNotSaved});
    return;
  }
  keep_in_memory(ctx, scan_id, merged);
  emit_progress(ctx, scan_id, {"finished", nullptr, done, done, &merged, "AI 分批建议已生成"});
}

}  // namespace pt
