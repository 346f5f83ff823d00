/*
 * Turns system figures and the output of macOS command-line tools into status records for disks,
 * CPU, memory, GPUs and the machine. The conversion functions work on data already read and start
 * nothing; the fill and collect functions run the tools through ProcessRunner and hand the output
 * to them. A tool that gives no output does not end the collection: another source or a default
 * takes its place. For one CPU record, cpu_status_of comes before fill_cpu_counts, which falls
 * back on the logical count set there.
 */
#include "zorv_overview/hardware_status.hpp"

#include <cstdio>

#include "util/text.hpp"
#include "util/unsigned_text.hpp"
#include "zorv_overview/status_probes.hpp"

namespace pt {

// Goes by the path alone. The trailing slashes matter: "/Volumes" itself does not count, nor does
// a name that merely begins with it.
bool is_external_mount(std::string_view mount) {
  return mount.starts_with("/Volumes/") ||
         mount.starts_with("/Library/Developer/CoreSimulator/Volumes/");
}

std::optional<std::string> device_from_diskutil_plist(const PlistReader& plist,
                                                      std::string_view output) {
  auto parsed = plist.parse(output);
  if (!parsed || !parsed->is_dict()) return std::nullopt;
  // The node is preferred because it is used as it stands, while the identifier needs its prefix:
  // "disk3s1" becomes "/dev/disk3s1". With neither as text there is no result, and
  // collect_disk_statuses uses the disk's name.
  if (const PlistValue* node = parsed->find("DeviceNode"); node && node->text())
    return *node->text();
  if (const PlistValue* id = parsed->find("DeviceIdentifier"); id && id->text())
    return "/dev/" + *id->text();
  return std::nullopt;
}

// An empty total gives 0 instead of a division by zero, for instance on a machine without memory
// figures.
double used_percent(std::uint64_t used, std::uint64_t total) {
  return total == 0 ? 0.0 : static_cast<double>(used) / static_cast<double>(total) * 100.0;
}

DiskStatus disk_status_of(const MountedDisk& disk, std::string device) {
  DiskStatus d;
  d.mount = disk.mount_point;
  d.device = std::move(device);
  d.total = disk.total;
  // The figures are unsigned, so more available than total would wrap round to a huge number; it
  // counts as nothing used.
  d.used = disk.available > disk.total ? 0 : disk.total - disk.available;
  d.usedPercent = used_percent(d.used, d.total);
  d.fstype = disk.file_system;
  d.external = is_external_mount(d.mount);
  return d;
}

LoadAverages parse_loadavg_text(std::string_view text) {
  // The sysctl prints its three averages inside braces, as in "{ 1.52 1.80 2.01 }".
  auto strip = [](char c) { return c == ' ' || c == '{' || c == '}'; };
  while (!text.empty() && strip(text.front())) text.remove_prefix(1);
  while (!text.empty() && strip(text.back())) text.remove_suffix(1);
  std::vector<double> values;
  for (auto word : text_words(text))
    if (auto v = parse_float_text(word)) values.push_back(*v);
  LoadAverages loads;
  // Averages are assigned by position among the words that parsed; those without a value keep the
  // defaults of LoadAverages.
  if (values.size() > 0) loads.one = values[0];
  if (values.size() > 1) loads.five = values[1];
  if (values.size() > 2) loads.fifteen = values[2];
  return loads;
}

std::string gib_text(std::uint64_t bytes) {
  char buf[64];
  // Divides by 1024 to the third power although the label says GB, so 17179869184 bytes read "16.0
  // GB".
  std::snprintf(buf, sizeof buf, "%.1f GB", static_cast<double>(bytes) / 1073741824.0);
  return buf;
}

// Takes the first run of digits and points as the number, then looks for "MB" in either case:
// "1536 MB" gives 1.5 and "8 GB" gives 8. A text without the "MB" mark is taken as gigabytes
// already, and one whose number does not parse gives 0.
double vram_gib(std::string_view text) {
  std::size_t i = 0;
  auto digit_or_point = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
  while (i < text.size() && !digit_or_point(text[i])) ++i;
  std::size_t start = i;
  while (i < text.size() && digit_or_point(text[i])) ++i;
  auto parsed = parse_float_text(text.substr(start, i - start));
  if (!parsed) return 0.0;
  double value = *parsed;
  std::string upper(text);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper.find("MB") != std::string::npos ? value / 1024 : value;
}

std::vector<GpuStatus> gpus_from_displays_report(const SortedJson& report) {
  std::vector<GpuStatus> gpus;
  // The shape is checked at each level before going deeper, so a report without the expected array
  // gives an empty list.
  if (!report.is_object() || !report.contains("SPDisplaysDataType")) return gpus;
  const SortedJson& entries = report["SPDisplaysDataType"];
  if (!entries.is_array()) return gpus;
  for (const auto& e : entries) {
    GpuStatus g;
    g.name = json_field_display_text(e, "_name")
                 .or_else([&] { return json_field_display_text(e, "sppci_model"); })
                 .value_or("GPU");
    if (auto vram = json_field_display_text(e, "spdisplays_vram")) g.memoryTotal = vram_gib(*vram);
    if (auto cores = json_field_display_text(e, "sppci_cores")) {
      // Only the first word is read, so text after the number does no harm: "10 cores" gives 10. A
      // word that is not a plain number gives 0.
      auto words = text_words(*cores);
      if (!words.empty()) g.coreCount = parse_unsigned_decimal(words[0]).value_or(0);
    }
    g.note = json_field_display_text(e, "spdisplays_vendor").value_or("");
    gpus.push_back(std::move(g));
  }
  return gpus;
}

CpuStatus cpu_status_of(const CpuUsage& usage) {
  CpuStatus cpu;
  cpu.usage = usage.overall;
  for (float core : usage.per_core) cpu.perCore.push_back(core);
  // Counted from the per-core samples, so an empty sample list gives 0 logical cores.
  cpu.logicalCpu = cpu.perCore.size();
  return cpu;
}

MemoryStatus memory_status_of(const MemoryFigures& memory) {
  MemoryStatus m;
  m.used = memory.used;
  m.total = memory.total;
  m.usedPercent = used_percent(memory.used, memory.total);
  m.swapTotal = memory.swap_total;
  // Held at 0 for the same reason as the used figure in disk_status_of: an unsigned difference
  // must not wrap.
  m.swapUsed =
      memory.swap_available > memory.swap_total ? 0 : memory.swap_total - memory.swap_available;
  m.cached = memory.free;
  return m;
}

std::vector<DiskStatus> collect_disk_statuses(ProcessRunner& runner, const PlistReader& plist,
                                              const std::vector<MountedDisk>& disks) {
  std::vector<DiskStatus> out;
  for (const auto& disk : disks) {
    std::optional<std::string> device;
    // Starts one process for each disk, so the time taken grows with the number of mounts. A
    // failed run or unreadable output still yields an entry, with the disk's own name as device.
    if (auto output = run_program_output(runner, "diskutil", {"info", "-plist", disk.mount_point}))
      device = device_from_diskutil_plist(plist, *output);
    out.push_back(disk_status_of(disk, device.value_or(disk.name)));
  }
  return out;
}

void fill_cpu_counts(CpuStatus& cpu, ProcessRunner& runner, SystemInfo& info) {
  // The second source is asked only when the sysctl gives no output at all; output without numbers
  // leaves the LoadAverages defaults.
  if (auto text = run_program_output(runner, "sysctl", {"-n", "vm.loadavg"})) {
    LoadAverages loads = parse_loadavg_text(*text);
    cpu.load1 = loads.one;
    cpu.load5 = loads.five;
    cpu.load15 = loads.fifteen;
  } else if (auto loads = info.load_averages()) {
    cpu.load1 = loads->one;
    cpu.load5 = loads->five;
    cpu.load15 = loads->fifteen;
  }
  // Level 0 holds the performance cores and level 1 the efficiency cores. A machine that does not
  // report these levels gets 0 for both.
  cpu.pCoreCount = sysctl_number(runner, "hw.perflevel0.logicalcpu").value_or(0);
  cpu.eCoreCount = sysctl_number(runner, "hw.perflevel1.logicalcpu").value_or(0);
  // The logical count is the last resort, so it has to be filled in before this call; with
  // hyper-threading it is larger than the physical one.
  cpu.coreCount = sysctl_number(runner, "hw.physicalcpu")
                      .or_else([&] { return info.physical_core_count(); })
                      .value_or(cpu.logicalCpu);
  cpu.perCoreEstimated = false;
}

HardwareInfo collect_hardware(ProcessRunner& runner, SystemInfo& info,
                              std::uint64_t root_disk_size) {
  HardwareInfo h;
  h.cpuModel = sysctl_text(runner, "machdep.cpu.brand_string")
                   .or_else([&] { return sysctl_text(runner, "hw.model"); })
                   .or_else([&] { return info.cpu_model(); })
                   .value_or("Unknown CPU");
  // The CPU name stands in for the model and is replaced only when both the sysctl and the
  // hardware report below deliver.
  h.model = h.cpuModel;
  if (auto hw_model = run_program_output(runner, "sysctl", {"-n", "hw.model"})) {
    auto report = system_profiler_json(runner, {"-json", "SPHardwareDataType"});
    if (report && report->is_object() && report->contains("SPHardwareDataType") &&
        (*report)["SPHardwareDataType"].is_array()) {
      const SortedJson& entries = (*report)["SPHardwareDataType"];
      std::optional<std::string> machine;
      if (!entries.empty()) machine = json_field_display_text(entries.front(), "machine_name");
      // The readable machine name wins; without it the raw identifier is used, trimmed because
      // command output ends in a line break.
      h.model = machine ? *machine : trim_white_space(*hw_model);
    }
  }
  if (auto version = run_program_output(runner, "sw_vers", {"-productVersion"})) {
    h.osVersion = "macOS " + trim_white_space(*version);
  } else {
    h.osVersion = read_platform_text(runner);
  }
  h.totalRam = gib_text(info.memory().total);
  h.diskSize = gib_text(root_disk_size);
  return h;
}

std::vector<GpuStatus> collect_gpus(ProcessRunner& runner) {
  auto report = system_profiler_json(runner, {"-json", "SPDisplaysDataType"});
  // No report and a report without displays look the same to the caller: an empty list.
  if (!report) return {};
  return gpus_from_displays_report(*report);
}

}  // namespace pt
