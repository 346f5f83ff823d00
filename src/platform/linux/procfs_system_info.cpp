/*
 * Answers each question about the host by reading a procfs text afresh and handing it to a parser,
 * or by asking the system directly for disk sizes and the host name. Nothing is kept between
 * calls, so processor times are running totals that a caller must compare itself.
 */
#include "platform/host_system_info.hpp"

#include <dirent.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>

#include "platform/linux/procfs_texts.hpp"
#include "util/files.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// An unreadable file becomes an empty text, which the parsers turn into zeros or no value.
std::string proc_text(const char* path) {
  auto text = read_file(path);
  return text ? *text : std::string();
}

}  // namespace

MemoryFigures HostSystemInfo::memory() {
  return parse_meminfo(proc_text("/proc/meminfo"));
}

CpuTimes HostSystemInfo::cpu_times() {
  return parse_proc_stat(proc_text("/proc/stat"));
}

std::vector<MountedDisk> HostSystemInfo::disks() {
  std::vector<MountedDisk> disks;
  for (const auto& m : device_backed_mounts(parse_proc_mounts(proc_text("/proc/self/mounts")))) {
    struct statvfs st {};
    // A mount that cannot be queried is left out; the others are still listed.
    if (::statvfs(m.mount_point.c_str(), &st) != 0) continue;
    // statvfs counts blocks in f_frsize units: 1000 blocks of 4096 give 4,096,000 bytes.
    std::uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    disks.push_back({lossy_utf8(m.source), lossy_utf8(m.file_system), lossy_utf8(m.mount_point),
                     static_cast<std::uint64_t>(st.f_blocks) * unit,
                     static_cast<std::uint64_t>(st.f_bavail) * unit});
  }
  return disks;
}

std::uint64_t HostSystemInfo::uptime_seconds() {
  return parse_proc_uptime(proc_text("/proc/uptime")).value_or(0);
}

std::optional<LoadAverages> HostSystemInfo::load_averages() {
  return parse_proc_loadavg(proc_text("/proc/loadavg"));
}

std::optional<std::uint64_t> HostSystemInfo::physical_core_count() {
  return cpuinfo_physical_cores(proc_text("/proc/cpuinfo"));
}

std::optional<std::string> HostSystemInfo::cpu_model() {
  auto model = cpuinfo_model_name(proc_text("/proc/cpuinfo"));
  if (model) return lossy_utf8(*model);
  return std::nullopt;
}

std::optional<std::string> HostSystemInfo::host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte stays zero, so a truncated name still ends.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
  return lossy_utf8(name);
}

std::optional<std::uint64_t> HostSystemInfo::process_count() {
  DIR* dir = ::opendir("/proc");
  if (!dir) return std::nullopt;
  std::uint64_t count = 0;
  while (const dirent* e = ::readdir(dir)) {
    const char* n = e->d_name;
    // Processes are the entries named by digits alone: "123" counts, "self" and "." do not.
    bool digits = *n != '\0';
    for (const char* c = n; *c; ++c) digits = digits && *c >= '0' && *c <= '9';
    if (digits) ++count;
  }
  ::closedir(dir);
  return count;
}

}  // namespace pt
