/*
 * Measures disk, memory, uptime and the size of known folders, and reduces them to the figures the
 * optimization advice works from. The full collection walks the home folder's clue and cache
 * folders and asks for the disk access verdict; the quick one only reads system figures. Clues
 * flow from a fixed table through next_space_clue, one measured folder at a time, into a sorted
 * and shortened analysis whose total still covers every clue found.
 */
#include "system_assessment/optimization_inputs.hpp"

#include <algorithm>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "zorv_overview/home_breakdown.hpp"
#include "zorv_overview/status_collector.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kClueEntryCap = 20000;
// Applies to each old folder directly inside Downloads, not to Downloads as a whole.
constexpr std::uint64_t kOldDownloadEntryCap = 10000;
constexpr std::chrono::seconds kOldDownloadAge{7776000};  // 90 days

// The relative path is joined to the home folder. The id is more than a label: next_space_clue
// compares it with "old-downloads" to choose how to measure the row.
struct ClueRow {
  const char* id;
  const char* name;
  const char* relative;
  const char* kind;
  bool cleanable;
};

constexpr ClueRow kClueRows[] = {
    {"ios-backups", "iOS 备份", "Library/Application Support/MobileSync/Backup", "backup", false},
    {"old-downloads", "旧下载文件", "Downloads", "downloads", false},
    {"system-logs", "系统日志", "Library/Logs", "logs", true},
    {"homebrew-cache", "Homebrew 缓存", "Library/Caches/Homebrew", "cache", true},
    {"xcode-derived-data", "Xcode DerivedData", "Library/Developer/Xcode/DerivedData", "developer",
     true},
    {"xcode-simulators", "Xcode 模拟器", "Library/Developer/CoreSimulator/Devices", "developer",
     true},
    {"xcode-archives", "Xcode Archives", "Library/Developer/Xcode/Archives", "developer", false},
    {"spotify-cache", "Spotify 缓存", "Library/Application Support/Spotify/PersistentCache",
     "cache", true},
    {"jetbrains-cache", "JetBrains 缓存", "Library/Caches/JetBrains", "cache", true},
    {"docker-data", "Docker 数据", "Library/Containers/com.docker.docker/Data", "developer", false},
    {"pip-cache", "pip 缓存", "Library/Caches/pip", "cache", true},
    {"gradle-cache", "Gradle 缓存", ".gradle/caches", "cache", true},
    {"cocoapods-cache", "CocoaPods 缓存", "Library/Caches/CocoaPods", "cache", true},
};

// Five of these folders are also clue rows, so hidden space and developer cache bytes overlap and
// must not be added together.
constexpr const char* kDeveloperCacheFolders[] = {
    "Library/Developer/Xcode/DerivedData",
    "Library/Developer/CoreSimulator/Caches",
    "Library/Caches/Homebrew",
    "Library/Caches/pip",
    ".gradle/caches",
    "Library/Caches/CocoaPods",
    "Library/Caches/com.docker.docker",
};

std::chrono::system_clock::time_point modification_time(const WalkFacts& facts) {
  auto since_epoch =
      std::chrono::seconds(facts.mtime_sec) + std::chrono::nanoseconds(facts.mtime_nsec);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch));
}

}  // namespace

std::vector<SpaceClueDefinition> space_clue_definitions(const std::string& home) {
  std::vector<SpaceClueDefinition> rows;
  for (const auto& row : kClueRows)
    rows.push_back(
        {path_join(home, row.relative), row.id, row.name, row.kind, kClueEntryCap, row.cleanable});
  return rows;
}

// Only the direct entries are judged by age. A folder last modified 100 days ago counts with its
// contents, even if a file deeper inside is newer.
std::uint64_t sum_old_download_sizes(const std::string& folder,
                                     std::chrono::system_clock::time_point cutoff) {
  DirListing listing = list_directory(folder, true, nullptr);
  std::uint64_t total = 0;
  for (const auto& entry : listing.entries) {
    if (entry.name.starts_with('.')) continue;
    const WalkFacts& facts = entry.facts;  // the entry itself, a link not followed
    // An entry whose facts or modification time could not be read adds nothing, rather than being
    // taken for old.
    if (!facts.ok() || !facts.has_mtime) continue;
    // An entry modified exactly at the cut-off is still too recent to count.
    if (modification_time(facts) >= cutoff) continue;
    total += facts.is_dir() ? path_size(path_join(folder, entry.name), kOldDownloadEntryCap)
                            : facts.size;
  }
  return total;
}

// The caller's span serves as the cursor: each call drops the rows it has looked at, so repeated
// calls walk the table once. Missing and empty folders are passed over within the same call, and
// nullopt means that no rows are left.
std::optional<SpaceClue> next_space_clue(std::span<const SpaceClueDefinition>& rows,
                                         std::chrono::system_clock::time_point now) {
  while (!rows.empty()) {
    // The reference stays good after the span shrinks, because the span only views rows that the
    // caller keeps alive.
    const SpaceClueDefinition& row = rows.front();
    rows = rows.subspan(1);
    if (!path_exists(row.path)) continue;
    std::uint64_t size = 0;
    if (row.id == "old-downloads") {
      // Before the epoch the subtraction is impossible; the epoch is the cut-off then.
      auto epoch = std::chrono::system_clock::time_point{};
      // With the clock at day 100 after the epoch the cut-off is day 10; at day 30 it is the epoch
      // itself.
      auto cutoff = now - epoch >= kOldDownloadAge ? now - kOldDownloadAge : epoch;
      size = sum_old_download_sizes(row.path, cutoff);
    } else {
      size = path_size(row.path, row.entryCap);
    }
    if (size == 0) continue;
    return SpaceClue{row.id, row.name, display_path(row.path), size, row.kind, row.cleanable};
  }
  return std::nullopt;
}

SpaceAnalysis analyze_space_clues(const std::optional<std::string>& home,
                                  std::chrono::system_clock::time_point now) {
  SpaceAnalysis analysis;
  // Without a home folder the analysis stays empty; this is not an error.
  if (!home) return analysis;
  auto definitions = space_clue_definitions(*home);
  std::span<const SpaceClueDefinition> rows(definitions);
  std::vector<SpaceClue> clues;
  while (auto clue = next_space_clue(rows, now)) clues.push_back(std::move(*clue));
  // Largest first; clues of equal size keep their table order.
  std::stable_sort(clues.begin(), clues.end(),
                   [](const SpaceClue& a, const SpaceClue& b) { return a.size > b.size; });
  // The total and the count are taken before the list is cut. Sizes 5, 4, 3, 2 and 1 give a total
  // of 15 and a count of 5, though only the first four are kept as entries.
  for (const auto& clue : clues) analysis.totalBytes += clue.size;
  analysis.insightCount = clues.size();
  if (clues.size() > 4) clues.resize(4);
  analysis.entries = std::move(clues);
  return analysis;
}

// The extra Homebrew path is absolute and lies outside the home folder, yet without a home folder
// it is not measured either and the result is 0.
std::uint64_t developer_cache_bytes(const std::optional<std::string>& home,
                                    const std::string& homebrew_cache) {
  if (!home) return 0;
  std::vector<std::optional<std::string>> paths;
  for (const char* relative : kDeveloperCacheFolders)
    paths.emplace_back(path_join(*home, relative));
  paths.emplace_back(homebrew_cache);
  return sum_existing_path_sizes(paths, kClueEntryCap);
}

DiskUsage reader_disk_usage(SystemInfo& info) {
  return disk_usage_from(root_volume_space(info.disks()));
}

// A total of 0 gives 0 instead of a division by zero. Converting before multiplying keeps large
// byte counts from overflowing: 50 of 200 gives 25.
double percent_of(std::uint64_t used, std::uint64_t total) {
  if (total == 0) return 0.0;
  return static_cast<double>(used) * 100.0 / static_cast<double>(total);
}

OptimizationInputs collect_optimization_inputs(AssessmentEnv& env) {
  StatusEnvironment& status = env.status;
  DiskUsage disk = collect_home_breakdown(status.info, status.roots, status.home);
  MemoryFigures memory = status.info.memory();
  FullDiskAccessState access = env.full_disk_access();
  // The deep assessment takes a whole status snapshot at this point of its fixed order
  // and discards it: no figure of it may reach the inputs (the memory reading above is
  // the fresh one the inputs are defined by). It costs two sampling pauses and a second
  // home breakdown; every probe in it stops at its program's time limit.
  (void)collect_zorv_status(status);
  SpaceAnalysis analysis = analyze_space_clues(status.home, status.clock.system_now());

  OptimizationInputs inputs;
  inputs.uptimeSeconds = status.info.uptime_seconds();
  inputs.hiddenSpaceBytes = analysis.totalBytes;
  inputs.developerCacheBytes = developer_cache_bytes(status.home, env.homebrew_cache);
  inputs.diskUsedPercent = percent_of(disk.used, disk.total);
  inputs.memoryUsedPercent = percent_of(memory.used, memory.total);
  // Only a definite missing verdict sets the flag; any other state leaves it false.
  inputs.fullDiskAccessMissing = access == FullDiskAccessState::missing;
  return inputs;
}

// Walks no folders and probes no permissions, so the hidden space, developer cache and disk access
// fields keep their defaults. A reader of the result cannot take those as measured values.
OptimizationInputs quick_optimization_inputs(SystemInfo& info) {
  DiskUsage disk = reader_disk_usage(info);
  MemoryFigures memory = info.memory();
  OptimizationInputs inputs;
  inputs.diskUsedPercent = percent_of(disk.used, disk.total);
  inputs.memoryUsedPercent = percent_of(memory.used, memory.total);
  inputs.uptimeSeconds = info.uptime_seconds();
  return inputs;
}

}  // namespace pt
