#include "commands/scan/scan_job.hpp"

#include <chrono>
#include <exception>
#include <future>
#include <memory>

#include "commands/ai/running_ai_analysis.hpp"
#include "commands/ai/scan_ai_worker.hpp"
#include "lib/log_files.hpp"
#include "scanner/scan_lookup.hpp"
#include "scanner/stored_scan_results.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// Removes the scan's cancel flag when the scan has returned, on every way out.
class CancelFlagRegistration {
 public:
  CancelFlagRegistration(const AppContext& ctx, std::string scan_id)
      : ctx_(ctx), scan_id_(std::move(scan_id)) {}
  CancelFlagRegistration(const CancelFlagRegistration&) = delete;
  CancelFlagRegistration& operator=(const CancelFlagRegistration&) = delete;
  ~CancelFlagRegistration() { release(); }

  void release() noexcept {
    if (released_) return;
    released_ = true;
    try {
      ctx_.state->scan_jobs->update([&](auto& jobs) { jobs.erase(scan_id_); });
    } catch (...) {
    }
  }

 private:
  const AppContext& ctx_;
  std::string scan_id_;
  bool released_ = false;
};

std::optional<AiBatchSender> start_ai_worker(const AppContext& ctx, const ScanJob& job) {
  if (!job.provider) return std::nullopt;
  auto [sender, receiver] = make_ai_batch_channel(job.scan_id);
  auto batches = std::make_shared<AiBatchReceiver>(std::move(receiver));
  // Marked before the pool has the worker, so the analysis reads as running from the
  // moment the scan can send to it; the mark goes when the worker has returned.
  auto running = std::make_shared<RunningAiAnalysis>(ctx.state->running_ai_analyses, job.scan_id);
  Status queued = ctx.pool->submit([ctx, scan_id = job.scan_id, provider = *job.provider,
                                    prefs = job.prefs, batches, running]() mutable {
    run_scan_ai_worker(ctx, scan_id, provider, prefs, std::move(*batches));
    running.reset();
  });
  if (!queued) {
    // The scan goes on without its analysis; the mark goes with the dropped job.
    log_backend("error", "ai.analysis", "AI analysis could not start",
                Json{{"scanId", job.scan_id}, {"error", queued.error()}});
    return std::nullopt;
  }
  return std::move(sender);
}

void announce_cancelled(const AppContext& ctx, const ScanCancelled& cancelled) {
  ctx.emit("scan-cancelled", scan_cancelled_event(cancelled));
  Json context = Json::object();
  context["scanId"] = cancelled.scan_id;
  context["durationMs"] = cancelled.duration_ms;
  context["filesScanned"] = cancelled.files_scanned;
  context["bytesFound"] = cancelled.bytes_found;
  log_backend("info", "scan", "Scan cancelled", context);
}

void finish(const AppContext& ctx, const ScanResult& result) {
  store_scan_result(*ctx.state->scan_results, result);
  // One rendering serves the files and the event: the event's compact text is taken
  // from the files' while they are written.
  std::string text = write_scan_result_json(result);
  auto payload = std::async(std::launch::async, [&text] { return compact_from_pretty(text); });
  write_finished_scan_files(result, text);
  Json context = Json::object();
  context["scanId"] = result.scan_id;
  context["durationMs"] = result.duration_ms;
  context["totalCleanable"] = result.total_cleanable;
  context["categoryCount"] = result.categories.size();
  log_backend("info", "scan", "Scan finished", context);
  // Last: whoever hears of the result may at once read the files and the log line.
  ctx.emit_rendered("scan-finished", payload.get());
}

void report_failure(const AppContext& ctx, const std::string& scan_id, const std::string& error,
                    std::uint64_t duration_ms) noexcept {
  try {
    Json context = Json::object();
    context["scanId"] = scan_id;
    context["error"] = lossy_utf8(error);
    log_backend("error", "scan", "Scan failed", context);
    ctx.emit("scan-cancelled", scan_cancelled_event({scan_id, 0, 0, duration_ms}));
  } catch (...) {
  }
}

}  // namespace

Json scan_cancelled_event(const ScanCancelled& cancelled) {
  Json event = Json::object();
  event["scanId"] = cancelled.scan_id;
  event["filesScanned"] = cancelled.files_scanned;
  event["bytesFound"] = cancelled.bytes_found;
  event["durationMs"] = cancelled.duration_ms;
  return event;
}

void run_scan_job(const AppContext& ctx, ScanJob job) noexcept {
  auto started = std::chrono::steady_clock::now();
  CancelFlagRegistration registration(ctx, job.scan_id);
  // Released after the announcement on every way out, so freeing the index never delays
  // it.
  ScanMemory memory;
  try {
    auto ai = start_ai_worker(ctx, job);
    // The sender moves into the scan and is dropped when it returns.
    ScanOutcome outcome =
        job.scan(ctx, job.scan_id, job.options, std::move(ai), job.cancel, memory);
    registration.release();
    if (auto* cancelled = std::get_if<ScanCancelled>(&outcome)) {
      announce_cancelled(ctx, *cancelled);
    } else {
      finish(ctx, std::get<ScanResult>(outcome));
    }
  } catch (const std::exception& e) {
    registration.release();
    report_failure(ctx, job.scan_id, e.what(), elapsed_ms(started));
  } catch (...) {
    registration.release();
    report_failure(ctx, job.scan_id, "unknown failure", elapsed_ms(started));
  }
}

}  // namespace pt
