#pragma once
// What the operating system tells about the machine itself: memory, processor time,
// mounted disks, uptime. Each platform has its reader (procfs and statvfs on Linux,
// the host and sysctl interfaces on macOS); tests use a fake.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pt {

struct MemoryFigures {
  std::uint64_t total = 0;
  std::uint64_t used = 0;  // in use by programs and the kernel, caches that can be dropped excluded
  std::uint64_t free = 0;  // not used at all
  std::uint64_t swap_total = 0;
  std::uint64_t swap_available = 0;
};

// Processor time counted since boot, in the platform's ticks.
struct CpuTicks {
  std::uint64_t busy = 0;
  std::uint64_t total = 0;
};

struct CpuTimes {
  CpuTicks overall;
  std::vector<CpuTicks> per_core;  // one per logical processor, in the system's order
};

// Processor use between two readings, in percent of the time that passed.
struct CpuUsage {
  float overall = 0.0f;
  std::vector<float> per_core;
};

struct MountedDisk {
  std::string name;         // the device or source, as text
  std::string file_system;  // "ext4", "apfs", ...
  std::string mount_point;
  std::uint64_t total = 0;
  std::uint64_t available = 0;  // what an ordinary user may still write
};

struct LoadAverages {
  double one = 0.0;
  double five = 0.0;
  double fifteen = 0.0;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  virtual MemoryFigures memory() = 0;
  virtual CpuTimes cpu_times() = 0;
  // Device-backed volumes, in mount order, each mount point once.
  virtual std::vector<MountedDisk> disks() = 0;
  virtual std::uint64_t uptime_seconds() = 0;
  // Facts a platform may not have; none then.
  virtual std::optional<LoadAverages> load_averages() = 0;
  virtual std::optional<std::uint64_t> physical_core_count() = 0;
  virtual std::optional<std::string> cpu_model() = 0;
  virtual std::optional<std::string> host_name() = 0;
  virtual std::optional<std::uint64_t> process_count() = 0;
};

// Use between two readings; a core missing from either reading (or a counter that
// went backwards) counts as idle.
CpuUsage cpu_usage_between(const CpuTimes& first, const CpuTimes& second);

// The disk mounted at "/", else the first disk; none for an empty list.
const MountedDisk* root_disk(const std::vector<MountedDisk>& disks);

}  // namespace pt
