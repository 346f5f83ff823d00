#pragma once
// The six figures an assessment bases its recommendations and health facts on, and
// the hidden-space clues: thirteen known folders that hold space the user rarely sees.
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/system_info.hpp"
#include "system_assessment/assessment_environment.hpp"
#include "system_optimization/disk_usage.hpp"
#include "zorv_overview/zorv_status.hpp"

namespace pt {

struct OptimizationInputs {
  double diskUsedPercent = 0.0;
  double memoryUsedPercent = 0.0;
  std::uint64_t uptimeSeconds = 0;
  std::uint64_t hiddenSpaceBytes = 0;
  std::uint64_t developerCacheBytes = 0;
  bool fullDiskAccessMissing = false;
};

struct SpaceClueDefinition {
  std::string path;  // absolute
  std::string id;
  std::string name;
  std::string kind;
  std::uint64_t entryCap = 0;
  bool cleanable = false;
};

// The thirteen rows under `home`, in table order.
std::vector<SpaceClueDefinition> space_clue_definitions(const std::string& home);

// The next row (consuming the rows passed over) whose folder exists and holds something;
// none when the rows are used up. Old downloads count from `now` minus 90 days.
std::optional<SpaceClue> next_space_clue(std::span<const SpaceClueDefinition>& rows,
                                         std::chrono::system_clock::time_point now);

// The bytes of the folder's direct entries modified before `cutoff`, names starting
// with "." left out; a folder counts with path_size (cap 10000), anything else (a
// link too) with its own size.
std::uint64_t sum_old_download_sizes(const std::string& folder,
                                     std::chrono::system_clock::time_point cutoff);

// Every clue found, largest first (equal sizes keep table order), the first four kept.
SpaceAnalysis analyze_space_clues(const std::optional<std::string>& home,
                                  std::chrono::system_clock::time_point now);

// The eight developer cache locations that exist, each by path_size (cap 20000); 0
// without a home folder, the absolute location included.
std::uint64_t developer_cache_bytes(const std::optional<std::string>& home,
                                    const std::string& homebrew_cache);

// The start-up volume's figures from the reader's disks.
DiskUsage reader_disk_usage(SystemInfo& info);
// used x 100 / total, 0 when the total is 0.
double percent_of(std::uint64_t used, std::uint64_t total);

// The deep inputs: home breakdown, memory, Full Disk Access, the status collector (its
// snapshot is discarded), clues, uptime and developer caches. Never fails.
OptimizationInputs collect_optimization_inputs(AssessmentEnv& env);

// The cheap inputs of the quick assessment: disk, memory and uptime only.
OptimizationInputs quick_optimization_inputs(SystemInfo& info);

}  // namespace pt
