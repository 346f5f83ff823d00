#pragma once
// Hardware, processor, memory, disk and graphics figures of the status overview: the
// system-information reader's figures, with what diskutil, sysctl, system_profiler and
// sw_vers add on macOS.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/plist_reader.hpp"
#include "platform/process_runner.hpp"
#include "platform/system_info.hpp"
#include "util/json.hpp"
#include "zorv_overview/zorv_status.hpp"

namespace pt {

// A mount inside "/Volumes/" or the simulator volumes folder.
bool is_external_mount(std::string_view mount);
// "DeviceNode", else "/dev/" + "DeviceIdentifier", from "diskutil info -plist" output.
std::optional<std::string> device_from_diskutil_plist(const PlistReader& plist,
                                                      std::string_view output);
DiskStatus disk_status_of(const MountedDisk& disk, std::string device);
// used / total * 100, 0 for a zero total.
double used_percent(std::uint64_t used, std::uint64_t total);

// "sysctl -n vm.loadavg" output: blanks and braces stripped at both ends, then the
// floats among the words.
LoadAverages parse_loadavg_text(std::string_view text);

// "{:.1} GB" of bytes / 2^30 (ties to even on the stored value).
std::string gib_text(std::uint64_t bytes);

// One GPU entry per element of the SPDisplaysDataType array.
std::vector<GpuStatus> gpus_from_displays_report(const SortedJson& report);
// "1536 MB" -> 1.5, "8 GB" -> 8.0.
double vram_gib(std::string_view text);

CpuStatus cpu_status_of(const CpuUsage& usage);
MemoryStatus memory_status_of(const MemoryFigures& memory);

// Steps of the collection.
std::vector<DiskStatus> collect_disk_statuses(ProcessRunner& runner, const PlistReader& plist,
                                              const std::vector<MountedDisk>& disks);
// Loads and core counts from sysctl; the reader's figures where sysctl has none.
void fill_cpu_counts(CpuStatus& cpu, ProcessRunner& runner, SystemInfo& info);
// cpuModel, model, osVersion, totalRam, diskSize.
HardwareInfo collect_hardware(ProcessRunner& runner, SystemInfo& info,
                              std::uint64_t root_disk_size);
std::vector<GpuStatus> collect_gpus(ProcessRunner& runner);

}  // namespace pt
