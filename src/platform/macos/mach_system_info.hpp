#pragma once
// SystemInfo on macOS: host statistics for memory and processor time, getmntinfo and
// statfs for the disks, sysctl for the boot time, swap, cores and the host name.
// Built only on macOS.
#ifdef __APPLE__
#include "platform/system_info.hpp"

namespace pt {

class MachSystemInfo final : public SystemInfo {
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
#endif
