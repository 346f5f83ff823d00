#pragma once
// The machine's own SystemInfo reader. One declaration; each system defines it in its
// folder: platform/linux/procfs_system_info.cpp (memory and swap from /proc/meminfo,
// processor time from /proc/stat, device-backed disks from /proc/self/mounts with
// statvfs, the rest from procfs) and platform/macos/mach_system_info.cpp (host
// statistics for memory and processor time, getmntinfo for the disks, sysctl for the
// boot time, swap, cores and the host name). system_facilities chooses it.
#include "platform/system_info.hpp"

namespace pt {

class HostSystemInfo final : public SystemInfo {
 public:
  MemoryFigures memory() override;
  CpuTimes cpu_times() override;
  std::vector<MountedDisk> disks() override;
  std::uint64_t uptime_seconds() override;
  std::optional<LoadAverages> load_averages() override;
  std::optional<std::uint64_t> physical_core_count() override;
  std::optional<std::string> cpu_model() override;
  std::optional<std::string> host_name() override;
  std::optional<std::uint64_t> process_count() override;
};

}  // namespace pt
