#pragma once
// A SystemInfo for tests: every figure is a plain member the test sets. Processor time
// readings are played in order (the last repeats).
#include <algorithm>

#include "platform/system_info.hpp"

namespace pt::test {

class FakeSystemInfo : public SystemInfo {
 public:
  MemoryFigures memory() override { return memory_figures; }
  CpuTimes cpu_times() override {
    if (cpu_readings.empty()) return {};
    return cpu_readings[std::min(next_cpu_++, cpu_readings.size() - 1)];
  }
  std::vector<MountedDisk> disks() override { return disk_list; }
  std::uint64_t uptime_seconds() override { return uptime; }
  std::optional<LoadAverages> load_averages() override { return loads; }
  std::optional<std::uint64_t> physical_core_count() override { return physical_cores; }
  std::optional<std::string> cpu_model() override { return model; }
  std::optional<std::string> host_name() override { return host; }
  std::optional<std::uint64_t> process_count() override { return processes; }

  MemoryFigures memory_figures;
  std::vector<CpuTimes> cpu_readings;
  std::vector<MountedDisk> disk_list;
  std::uint64_t uptime = 0;
  std::optional<LoadAverages> loads;
  std::optional<std::uint64_t> physical_cores;
  std::optional<std::string> model;
  std::optional<std::string> host;
  std::optional<std::uint64_t> processes;

 private:
  std::size_t next_cpu_ = 0;
};

}  // namespace pt::test
