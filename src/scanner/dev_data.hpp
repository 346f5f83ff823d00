#pragma once
// Dependency and build folders of software projects, found in the shared index.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_index.hpp"

namespace pt {

inline constexpr std::uint64_t kDevDataSizeCap = 80000;
inline constexpr std::size_t kDevDataKept = 80;

// The reason given to a developer folder's item, by its exact name; none otherwise.
std::optional<std::string> dev_dir_description(std::string_view name);

// A regular file's length (following links); else the index's folder size when it
// holds exactly this path; else path_size with the cap.
std::uint64_t index_path_size(const ScanIndex* index, const std::string& path, std::uint64_t cap);

// Up to 80 careful, unselected items, largest first. Progress 0.54-0.70.
std::vector<CleanItem> scan_dev_data(const ScanIndex& index, ScanContext& context);

}  // namespace pt
