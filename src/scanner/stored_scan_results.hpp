#pragma once
// The three files a finished scan leaves in the application data folder:
// last-scan.json, scan-results/{scanId}.json and last-scan-summary.json.
// Every read failure counts as "no file"; every file is replaced whole.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "scanner/last_scan_summary.hpp"
#include "scanner/scan_result.hpp"
#include "util/result.hpp"

namespace pt {

inline constexpr const char* kLastScanFile = "last-scan.json";
inline constexpr const char* kLastScanSummaryFile = "last-scan-summary.json";
// A larger stored scan file is never read (it reads as none): a scan of a generated
// home of 300,000 files (bench/make_home.py) writes 0.4 MB.
inline constexpr std::uint64_t kScanResultMaxBytes = 128ULL << 20;

// "scan-results/{scanId}.json", or "无效的扫描 ID" when the id holds anything but
// ASCII letters, digits, "-" and "_" (such an id names no file).
Result<std::string> scan_result_file_name(std::string_view scan_id);

// Writes the pretty form of `result` to folder/relative (parents created); the
// system's error text on failure.
Status write_scan_result_file(const std::string& folder, const std::string& relative,
                              const ScanResult& result);

std::optional<ScanResult> load_last_scan();
std::optional<ScanResult> load_stored_scan_result(std::string_view scan_id);

LastScanSummary summarize_scan_result(const ScanResult& result);
Status write_last_scan_summary(const LastScanSummary& summary);
std::optional<LastScanSummary> load_last_scan_summary();
// write_last_scan_summary for callers that answer something else: a failure is logged.
void store_last_scan_summary(const LastScanSummary& summary);

// Whoever rewrites the stored scan files holds the stores' lock (StoreLock),
// so the three files of one finished scan are never interleaved with those of another
// or with a clean's update, in this process or another on the same home.

// The end of a finished scan, under the store's lock: last-scan.json, then the per-scan
// file (only when the first write worked), and the summary. The files are written side
// by side, each complete and synced before it takes its name; all three are in place
// when this returns. A file that cannot be written (or a lock that cannot be taken) is
// logged with its error ("Scan result file could not be written").
void write_finished_scan_files(const ScanResult& result);
// The same with the result's pretty text (write_scan_result_json) already rendered.
void write_finished_scan_files(const ScanResult& result, const std::string& text);

}  // namespace pt
