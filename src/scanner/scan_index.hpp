#pragma once
// The shared filesystem index of one scan: the roots walked once, so the large-file,
// developer-data and leftover searches read it instead of walking again.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/blocks_read.hpp"
#include "scanner/scan_context.hpp"
#include "util/thread_start.hpp"

namespace pt {

inline constexpr std::uint64_t kIndexRootCap = 120000;
inline constexpr std::uint64_t kIndexDevDirCap = 200000;

struct ScanIndexEntry {
  std::string path;
  std::uint64_t size = 0;  // a file's length; a developer folder's capped total; else 0
  std::uint64_t days_ago = 0;
  bool is_file = false;
  bool is_dir = false;

  bool operator==(const ScanIndexEntry&) const = default;
};

struct ScanIndex {
  std::vector<ScanIndexEntry> entries;       // walk order
  std::vector<std::string> truncated_roots;  // roots cut at the cap, in root order
  std::unordered_map<std::string, std::uint64_t> directory_sizes;
};

// How the parallel walk learns that it waits on the disk (a cold cache), where more
// reads in flight pay and more threads than processors would otherwise only take turns:
// a worker's job slower than `slow_job` asks whether `blocks_read` grew since the walk
// began.
struct DiskWaitSignal {
  std::chrono::nanoseconds slow_job = std::chrono::milliseconds(1);
  std::function<std::uint64_t()> blocks_read = blocks_read_by_process;
};

// How the parallel walk's workers went, filled once they have ended.
struct IndexWalkStats {
  unsigned workers = 0;            // started, the reserve included
  unsigned reserve_workers = 0;    // started when the walk found itself waiting on the disk
  std::uint64_t reserve_jobs = 0;  // folders they listed or sized
};

struct ScanIndexInput {
  const std::vector<std::string>& roots;
  bool include_hidden = false;
  const std::vector<std::string>& excluded_paths;
  const ScanProgressContext& progress;
  const std::atomic<bool>* cancel = nullptr;
  ScanCounters& counters;
  ScanPermissionDiagnostics& diagnostics;
  // 0: the sequential walk, the reference; else that many workers build each folder's
  // entries ahead of the walk-ordered side, with the same result.
  unsigned threads = 0;
  std::uint64_t root_cap = kIndexRootCap;  // counted entries per root
  std::size_t lookahead = 200000;          // entries built ahead and not yet joined
  // Waiting on the disk, the workers are joined by as many again.
  DiskWaitSignal disk_wait{};
  IndexWalkStats* stats = nullptr;
  ThreadStart start_thread = pt::start_thread;  // the workers'
};

// Walks the roots (120,000 counted entries each, or `root_cap`), emitting "filesystem" progress
// from 0.02 to 0.10 and a final event at 0.10 (also after a cancel). Never fails.
ScanIndex build_scan_index(const ScanIndexInput& input);
// The same with the scan's context.
ScanIndex build_scan_index(ScanContext& context);

}  // namespace pt
