#pragma once
// The large-files category, found in the shared index.
#include "scanner/scan_index.hpp"

namespace pt {

inline constexpr std::uint64_t kLargeFileMin = 524288000;            // 500 MiB
inline constexpr std::uint64_t kLargeFileMinAggressive = 262144000;  // 250 MiB
inline constexpr std::uint64_t kLargeFileAgeDays = 30;
inline constexpr std::uint64_t kLargeFileAgeDaysAggressive = 14;
inline constexpr std::uint64_t kStaleDays = 31;
inline constexpr std::size_t kLargeFilesKept = 80;

// Files of the index at or above the minimum size outside system, cache and build
// folders; selected when untouched for longer than the age limit. Progress 0.30-0.48.
Category collect_large_files(const ScanIndex& index, ScanContext& context);

}  // namespace pt
