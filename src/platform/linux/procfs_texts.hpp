#pragma once
// Readers of the procfs texts the Linux SystemInfo uses. Plain functions over the
// text, so each is tested with fixture texts.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system_info.hpp"

namespace pt {

// /proc/meminfo (kB figures): used = MemTotal - MemAvailable (without MemAvailable,
// an old kernel: MemTotal - MemFree - Buffers - Cached), free = MemFree, swap from
// SwapTotal and SwapFree.
MemoryFigures parse_meminfo(std::string_view text);

// /proc/stat: the "cpu" line and every "cpuN" line. Idle time is idle + iowait; the
// guest columns are already inside user and nice, so they are not added again.
CpuTimes parse_proc_stat(std::string_view text);

struct MountEntry {
  std::string source;
  std::string mount_point;
  std::string file_system;
};

// /proc/mounts (or /proc/self/mounts), octal escapes (\040 for a blank) decoded.
std::vector<MountEntry> parse_proc_mounts(std::string_view text);
// Entries whose source is a device under /dev, each mount point once (the first).
std::vector<MountEntry> device_backed_mounts(const std::vector<MountEntry>& mounts);

// /proc/uptime: whole seconds of its first figure.
std::optional<std::uint64_t> parse_proc_uptime(std::string_view text);
// /proc/loadavg: the first three figures.
std::optional<LoadAverages> parse_proc_loadavg(std::string_view text);

// /proc/cpuinfo: the first "model name" (or, on some ARM kernels, "Processor") value.
std::optional<std::string> cpuinfo_model_name(std::string_view text);
// /proc/cpuinfo: distinct ("physical id", "core id") pairs; none when the kernel does
// not list them.
std::optional<std::uint64_t> cpuinfo_physical_cores(std::string_view text);

}  // namespace pt
