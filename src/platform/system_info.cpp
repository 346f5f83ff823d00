/*
 * Turns raw tick counters into percentages and picks the root volume from a list of disks; it
 * reads nothing from the system itself.
 */
#include "platform/system_info.hpp"

#include "util/byte_path.hpp"

namespace pt {
namespace {

float busy_percent(const CpuTicks& a, const CpuTicks& b) {
  // The counters are unsigned, so a backwards step would wrap to a huge difference, and an equal
  // total would divide by zero. From 100/400 to 150/600 the result is 50 of 200, or 25 percent.
  if (b.total <= a.total || b.busy < a.busy) return 0.0f;
  double busy = static_cast<double>(b.busy - a.busy);
  double total = static_cast<double>(b.total - a.total);
  double percent = busy / total * 100.0;
  return static_cast<float>(percent > 100.0 ? 100.0 : percent);
}

}  // namespace

CpuUsage cpu_usage_between(const CpuTimes& first, const CpuTimes& second) {
  CpuUsage usage;
  usage.overall = busy_percent(first.overall, second.overall);
  for (std::size_t i = 0; i < second.per_core.size(); ++i) {
    usage.per_core.push_back(
        i < first.per_core.size() ? busy_percent(first.per_core[i], second.per_core[i]) : 0.0f);
  }
  return usage;
}

// The result points into `disks`, so it is valid only while that vector lives unchanged.
const MountedDisk* root_disk(const std::vector<MountedDisk>& disks) {
  for (const auto& d : disks)
    if (path_equal(d.mount_point, "/")) return &d;
  return disks.empty() ? nullptr : &disks.front();
}

}  // namespace pt
