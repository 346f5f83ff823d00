#pragma once
// The start-up volume's used space divided into content categories (system, apps,
// documents, photos, media, developer data, caches and logs), the rest and the free
// space: up to nine segments.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system_info.hpp"
#include "platform/system_roots.hpp"
#include "system_optimization/disk_usage.hpp"

namespace pt {

inline constexpr std::size_t kHomeCategoryCount = 7;

// Sum of path_size (with `cap`) over the paths that are present and exist (links
// followed); absent paths are those under a missing home folder.
std::uint64_t sum_existing_path_sizes(const std::vector<std::optional<std::string>>& paths,
                                      std::uint64_t cap);

// The segments from the volume's figures and the seven measured category sizes: when
// the categories exceed the used space they are scaled down and "other" is 0, else
// "other" is the rest; empty segments are left out except "free".
DiskUsage home_breakdown_from(const std::optional<VolumeSpace>& volume,
                              const std::array<std::uint64_t, kHomeCategoryCount>& sizes);

// Measures the categories (fixed system locations through `roots`, "~" paths under
// `home`) on the volume the reader reports at "/".
DiskUsage collect_home_breakdown(SystemInfo& info, const SystemRoots& roots,
                                 const std::optional<std::string>& home);

// The volume read_disk_usage would choose from the reader's disks.
std::optional<VolumeSpace> root_volume_space(const std::vector<MountedDisk>& disks);

}  // namespace pt
