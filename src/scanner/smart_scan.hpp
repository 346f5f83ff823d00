#pragma once
// One full scan from the options to a finished, rule-annotated ScanResult (or a
// cancellation record), reporting "scan-progress" on the way. Touches no AppState and
// writes no files.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "lib/app_context.hpp"
#include "scanner/ai_batch_sender.hpp"
#include "scanner/scan_index.hpp"
#include "scanner/scan_memory.hpp"
#include "scanner/scan_options.hpp"
#include "scanner/scan_result.hpp"

namespace pt {

struct ScanCancelled {
  std::string scan_id;
  std::uint64_t files_scanned = 0;
  std::uint64_t bytes_found = 0;
  std::uint64_t duration_ms = 0;
};

using ScanOutcome = std::variant<ScanResult, ScanCancelled>;

inline constexpr const char* kSystemTempRoot = "/private/var/folders";

inline constexpr const char* kScanResultSummary =
    "我已经按你选择的扫描范围整理结果，并按大小、风险和可重建程度分类。低风险缓存会默认勾选，"
    "大文件和残留建议确认后再清理。";

// How the driver works; the defaults are the program's, tests choose the reference forms.
// Every choice gives the same result, events and log lines.
struct SmartScanSettings {
  // False: the categories are built one after another on the scan's thread once the
  // index is ready. True: those that need no index are built beside the walk, the
  // others beside each other once it is ready, and each is replayed in building order.
  bool overlap_categories = true;
  unsigned walk_threads = default_walk_threads();  // 0: the sequential index walk
  std::uint64_t index_root_cap = kIndexRootCap;
};

// Owns the AI sender and drops it on return, which closes the channel. A finished scan
// leaves its index in `memory`, for the caller to release once the result is out.
ScanOutcome run_smart_scan(const AppContext& ctx, const std::string& scan_id,
                           const ScanOptions& options, std::optional<AiBatchSender> ai,
                           const CancelFlag& cancel, ScanMemory& memory);
// The same with the driver's settings chosen; the index is released on return.
ScanOutcome run_smart_scan_with(const AppContext& ctx, const std::string& scan_id,
                                const ScanOptions& options, std::optional<AiBatchSender> ai,
                                const CancelFlag& cancel, const SmartScanSettings& settings);

// The given roots that exist (blank entries skipped, duplicates kept); when none, the
// default roots below the home folder that exist, then /private/var/folders.
std::vector<std::string> resolve_scan_roots(const std::optional<std::vector<std::string>>& roots,
                                            const SystemRoots& system_roots);

std::vector<std::string> display_path_list(const std::vector<std::string>& paths);
void drop_empty_categories(std::vector<Category>& categories);
// One {id, size, count, items} object per category (keys sorted when logged).
Json category_log_summary(const std::vector<Category>& categories);

}  // namespace pt
