// pellacor-index-bench: the scan's index walk alone, on the roots a full scan of $HOME
// would walk, with the scan's own thread count. For the scaling table of
// bench/scan_bench.sh (run under taskset).
//
//   HOME=<tree> pellacor-index-bench [--system-root DIR]
//     prints "<ms> ms index walk: <entries> entries, <folders> folder sizes; <n> workers,
//     <r> of them reserve (<j> jobs)", the reserve being the workers started when the walk
//     found itself waiting on the disk
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/system_roots.hpp"
#include "scanner/scan_index.hpp"
#include "scanner/smart_scan.hpp"

int main(int argc, char** argv) {
  std::string system_root;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--system-root") == 0 && i + 1 < argc) system_root = argv[++i];
  std::vector<std::string> roots =
      pt::resolve_scan_roots(std::nullopt, pt::SystemRoots(system_root));
  std::vector<std::string> excluded;
  pt::ScanProgressContext progress{nullptr, "index-bench"};
  pt::ScanCounters counters;
  pt::ScanPermissionDiagnostics diagnostics;
  pt::IndexWalkStats stats;
  pt::ScanIndexInput input{roots,   false,    excluded,    progress,
                           nullptr, counters, diagnostics, pt::default_walk_threads()};
  input.stats = &stats;
  auto started = std::chrono::steady_clock::now();
  pt::ScanIndex index = pt::build_scan_index(input);
  auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                  started)
                .count();
  std::printf(
      "%.1f ms index walk: %zu entries, %zu folder sizes; %u workers, %u of them reserve "
      "(%llu jobs)\n",
      static_cast<double>(us) / 1000.0, index.entries.size(), index.directory_sizes.size(),
      stats.workers, stats.reserve_workers, static_cast<unsigned long long>(stats.reserve_jobs));
  std::fflush(nullptr);
  // Freeing the index is no part of the walk.
  std::_Exit(0);
}
