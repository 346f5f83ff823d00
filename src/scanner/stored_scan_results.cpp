#include "scanner/stored_scan_results.hpp"

#include <functional>
#include <future>
#include <type_traits>

#include "lib/log_files.hpp"
#include "lib/store_lock.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/files.hpp"
#include "util/ids.hpp"
#include "util/own_folder.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// The record in a file, read by `read` (text -> Result<T>); missing, unreadable, past
// kScanResultMaxBytes, not UTF-8 or not a valid record all read as absent.
template <class Read, class T = typename std::invoke_result_t<Read&, std::string_view>::value_type>
std::optional<T> load_record_file(const std::string& path, Read read) {
  auto bytes = read_file_up_to(path, kScanResultMaxBytes);
  if (!bytes || !*bytes || !is_valid_utf8(**bytes)) return std::nullopt;
  auto record = read(**bytes);
  if (!record) return std::nullopt;
  return std::move(*record);
}

std::optional<ScanResult> load_scan_result_file(const std::string& path) {
  return load_record_file(path, read_scan_result);
}

// Writes `text` to `relative` below the data folder `folder`; its subfolder
// ("scan-results") is the program's own, opened without following a link.
Status write_stored_file(const std::string& folder, const std::string& relative,
                         const std::string& text,
                         const std::function<Status()>& before_rename = {}) {
  const std::string sub = path_parent(relative);
  if (sub.empty()) return write_file_atomic(path_join(folder, relative), text, before_rename);
  auto dir = open_own_folder(path_join(folder, sub));
  if (!dir) return fail(dir.error());
  return write_file_atomic_at(dir->get(), path_file_name(relative), text, before_rename);
}

}  // namespace

Result<std::string> scan_result_file_name(std::string_view scan_id) {
  if (!is_file_safe_id(scan_id)) return fail("无效的扫描 ID");
  return "scan-results/" + std::string(scan_id) + ".json";
}

Status write_scan_result_file(const std::string& folder, const std::string& relative,
                              const ScanResult& result) {
  return write_stored_file(folder, relative, write_scan_result_json(result));
}

std::optional<ScanResult> load_last_scan() {
  auto path = app_data_file(kLastScanFile);
  if (!path) return std::nullopt;
  return load_scan_result_file(*path);
}

std::optional<ScanResult> load_stored_scan_result(std::string_view scan_id) {
  // The id is checked before any path is built, so "../x" never reaches the disk.
  auto name = scan_result_file_name(scan_id);
  if (!name) return std::nullopt;
  auto dir = app_data_dir();
  if (!dir) return std::nullopt;
  return load_scan_result_file(path_join(*dir, *name));
}

LastScanSummary summarize_scan_result(const ScanResult& result) {
  LastScanSummary summary;
  summary.scan_id = result.scan_id;
  summary.scanned_at = result.scanned_at;
  summary.duration_ms = result.duration_ms;
  summary.total_cleanable = result.total_cleanable;
  summary.permission_diagnostics = result.permission_diagnostics;
  summary.category_summaries.reserve(result.categories.size());
  for (const auto& category : result.categories) {
    summary.category_summaries.push_back(CategorySummary{
        .id = category.id,
        .label = category.label,
        .total_size = category.total_size,
        .selected_size = category.selected_size,
        .size = category.size,
        .count = category.count,
        .safety = category.safety,
    });
  }
  return summary;
}

Status write_last_scan_summary(const LastScanSummary& summary) {
  auto path = app_data_file(kLastScanSummaryFile);
  if (!path) return fail(path.error());
  return write_file_atomic(*path, last_scan_summary_pretty(summary));
}

std::optional<LastScanSummary> load_last_scan_summary() {
  auto path = app_data_file(kLastScanSummaryFile);
  if (!path) return std::nullopt;
  return load_record_file(*path, read_last_scan_summary);
}

namespace {

// A stored result that could not be written leaves the previous file in place; the
// scan itself still succeeded, so the failure is logged, not answered.
void log_unwritten(const std::string& file, const std::string& error) {
  log_backend("error", "scan", "Scan result file could not be written",
              Json{{"error", error}, {"file", file}});
}

// The two copies of the result are written and synced side by side; the per-scan file
// takes its name only after last-scan.json has taken its own, and only when that worked.
void write_result_copies(const std::string& dir, const std::string& scan_id,
                         const std::string& text) {
  auto name = scan_result_file_name(scan_id);
  std::promise<bool> last_placed;
  std::shared_future<bool> last_written = last_placed.get_future().share();
  std::future<void> own;
  if (name) {
    own = std::async(std::launch::async, [&dir, &name, &text, last_written] {
      auto written = write_stored_file(dir, *name, text, [&]() -> Status {
        if (!last_written.get()) return fail("last-scan.json was not written");
        return {};
      });
      if (!written && last_written.get()) log_unwritten(*name, written.error());
    });
  }
  bool placed = false;
  // The per-scan write waits for this answer, so it is given however the write ends.
  try {
    auto last = write_file_atomic(path_join(dir, kLastScanFile), text);
    if (!last) log_unwritten(kLastScanFile, last.error());
    placed = static_cast<bool>(last);
  } catch (...) {
    last_placed.set_value(false);
    throw;
  }
  last_placed.set_value(placed);
  if (own.valid()) own.get();
}

}  // namespace

void write_finished_scan_files(const ScanResult& result) {
  write_finished_scan_files(result, write_scan_result_json(result));
}

void write_finished_scan_files(const ScanResult& result, const std::string& text) {
  auto lock = StoreLock::take();
  if (!lock) return log_unwritten(kLastScanFile, lock.error());
  // Each file waits for its own sync: the summary is written beside the two copies of
  // the result, which share one rendering.
  auto summary = std::async(std::launch::async,
                            [&result] { store_last_scan_summary(summarize_scan_result(result)); });
  if (auto dir = app_data_dir(); !dir) {
    log_unwritten(kLastScanFile, dir.error());
  } else {
    write_result_copies(*dir, result.scan_id, text);
  }
  summary.get();
}

void store_last_scan_summary(const LastScanSummary& summary) {
  if (auto written = write_last_scan_summary(summary); !written)
    log_unwritten(kLastScanSummaryFile, written.error());
}

}  // namespace pt
