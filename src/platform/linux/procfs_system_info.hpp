#pragma once
// SystemInfo on Linux: memory and swap from /proc/meminfo, processor time from
// /proc/stat, device-backed disks from /proc/self/mounts with statvfs, uptime, load
// averages and the processor's name and cores from procfs.
#include "platform/system_info.hpp"

namespace pt {

class ProcfsSystemInfo final : public SystemInfo {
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
