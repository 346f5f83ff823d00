#pragma once
// The start-up volume's size, used and free space, with the two-segment breakdown the
// home view draws as a bar.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/json.hpp"

namespace pt {

struct StorageSegment {
  std::string id;
  std::string label;
  std::uint64_t size = 0;
  std::string color;  // "#" and six lower-case hex digits

  bool operator==(const StorageSegment&) const = default;
};

struct DiskUsage {
  std::uint64_t total = 0;
  std::uint64_t used = 0;
  std::uint64_t free = 0;
  std::vector<StorageSegment> breakdown;

  bool operator==(const DiskUsage&) const = default;
};

// The figures of one mounted volume, as the system reports them.
struct VolumeSpace {
  std::uint64_t total = 0;
  std::uint64_t available = 0;
};

StorageSegment make_storage_segment(const std::string& id, const std::string& label,
                                    std::uint64_t size, const std::string& color);

// used = total - free (0 when free exceeds total), then "other"/"已使用" and
// "free"/"可用空间". No volume: all zero, both segments still present.
DiskUsage disk_usage_from(const std::optional<VolumeSpace>& volume);
// The volume mounted at "/" (statvfs: blocks and blocks available to the user).
std::optional<VolumeSpace> read_root_volume_space();
DiskUsage read_disk_usage();

// total, used, free, breakdown; each segment id, label, size, color.
Json disk_usage_to_json(const DiskUsage& usage);

}  // namespace pt
