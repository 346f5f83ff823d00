/*
 * Answers each system question with fresh calls to the Mach host interface, sysctl or the C
 * library, keeping nothing between calls. The sysctl helpers turn failure into an empty optional,
 * which the methods pass on or replace by zero. Memory and processor figures keep their defaults
 * when the kernel call fails. Text from the system goes through lossy_utf8 before it is returned.
 */
#ifdef __APPLE__
#include "platform/host_system_info.hpp"

#include <mach/mach.h>
#include <mach/vm_page_size.h>
#include <sys/mount.h>
#include <sys/sysctl.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "util/text.hpp"

namespace pt {
namespace {

template <class T>
std::optional<T> sysctl_value(const char* name) {
  T value{};
  std::size_t size = sizeof value;
  // A size other than that of T means the kernel's value has another type, and `value` would then
  // be only partly filled or misread.
  if (::sysctlbyname(name, &value, &size, nullptr, 0) != 0 || size != sizeof value)
    return std::nullopt;
  return value;
}

std::optional<std::string> sysctl_string(const char* name) {
  std::size_t size = 0;
  // The first call asks only for the length, the second fills the buffer and updates `size` to
  // what was written. The terminating NUL is counted in it and is cut off below.
  if (::sysctlbyname(name, nullptr, &size, nullptr, 0) != 0 || size == 0) return std::nullopt;
  std::string text(size, '\0');
  if (::sysctlbyname(name, text.data(), &size, nullptr, 0) != 0) return std::nullopt;
  text.resize(size > 0 && text[size - 1] == '\0' ? size - 1 : size);
  return lossy_utf8(text);
}

CpuTicks ticks_of(const unsigned int* t) {
  // Widening the first operand makes the whole sum 64-bit, so the 32-bit counters cannot wrap when
  // added. User 10, system 5, nice 0 and idle 85 give busy 15 and total 100.
  std::uint64_t busy =
      static_cast<std::uint64_t>(t[CPU_STATE_USER]) + t[CPU_STATE_SYSTEM] + t[CPU_STATE_NICE];
  return CpuTicks{busy, busy + t[CPU_STATE_IDLE]};
}

}  // namespace

MemoryFigures HostSystemInfo::memory() {
  MemoryFigures m;
  m.total = sysctl_value<std::uint64_t>("hw.memsize").value_or(0);
  vm_statistics64_data_t vm{};
  // In: the room in `vm`, counted in integers rather than bytes. Out: how much the kernel filled.
  mach_msg_type_number_t count = HOST_VM_INFO64_COUNT;
  if (host_statistics64(mach_host_self(), HOST_VM_INFO64, reinterpret_cast<host_info64_t>(&vm),
                        &count) == KERN_SUCCESS) {
    std::uint64_t page = static_cast<std::uint64_t>(vm_kernel_page_size);
    m.used = (static_cast<std::uint64_t>(vm.active_count) + vm.wire_count + vm.speculative_count +
              vm.compressor_page_count) *
             page;
    // The kernel's free count includes speculative pages, which are already part of `used`, so
    // they are taken out here. With 1000 free and 200 speculative pages, 800 count as free. The
    // comparison keeps the unsigned subtraction from wrapping.
    m.free = vm.free_count > vm.speculative_count
                 ? static_cast<std::uint64_t>(vm.free_count - vm.speculative_count) * page
                 : 0;
  }
  if (auto swap = sysctl_value<xsw_usage>("vm.swapusage")) {
    m.swap_total = swap->xsu_total;
    m.swap_available = swap->xsu_avail;
  }
  return m;
}

CpuTimes HostSystemInfo::cpu_times() {
  CpuTimes times;
  natural_t cpus = 0;
  processor_info_array_t info = nullptr;
  mach_msg_type_number_t info_count = 0;
  if (host_processor_info(mach_host_self(), PROCESSOR_CPU_LOAD_INFO, &cpus, &info, &info_count) !=
      KERN_SUCCESS)
    return times;
  for (natural_t i = 0; i < cpus; ++i) {
    // The kernel returns one flat array with CPU_STATE_MAX counters for each processor, so
    // processor i starts at i * CPU_STATE_MAX.
    CpuTicks t = ticks_of(reinterpret_cast<unsigned int*>(info) + i * CPU_STATE_MAX);
    times.per_core.push_back(t);
    times.overall.busy += t.busy;
    times.overall.total += t.total;
  }
  // The kernel allocated this array in our address space; without the release each call would leak
  // it. The size is in bytes, hence the multiplication.
  vm_deallocate(mach_task_self(), reinterpret_cast<vm_address_t>(info),
                info_count * sizeof(integer_t));
  return times;
}

std::vector<MountedDisk> HostSystemInfo::disks() {
  std::vector<MountedDisk> disks;
  struct statfs* mounts = nullptr;
  // MNT_NOWAIT takes the figures already known, so an unresponsive network mount does not block
  // the call. The array belongs to the C library and must not be freed.
  int n = ::getmntinfo(&mounts, MNT_NOWAIT);
  for (int i = 0; i < n; ++i) {
    const struct statfs& s = mounts[i];
    // Keeps mounts backed by a device node, which leaves out devfs and network shares.
    if (std::string(s.f_mntfromname).rfind("/dev/", 0) != 0) continue;
    disks.push_back({lossy_utf8(s.f_mntfromname), lossy_utf8(s.f_fstypename),
                     lossy_utf8(s.f_mntonname), static_cast<std::uint64_t>(s.f_blocks) * s.f_bsize,
                     static_cast<std::uint64_t>(s.f_bavail) * s.f_bsize});
  }
  return disks;
}

std::uint64_t HostSystemInfo::uptime_seconds() {
  auto boot = sysctl_value<struct timeval>("kern.boottime");
  std::time_t now = std::time(nullptr);
  // A clock set to before the boot time would give a negative difference, huge once unsigned.
  if (!boot || now < boot->tv_sec) return 0;
  return static_cast<std::uint64_t>(now - boot->tv_sec);
}

std::optional<LoadAverages> HostSystemInfo::load_averages() {
  double loads[3] = {};
  if (::getloadavg(loads, 3) != 3) return std::nullopt;
  return LoadAverages{loads[0], loads[1], loads[2]};
}

std::optional<std::uint64_t> HostSystemInfo::physical_core_count() {
  auto n = sysctl_value<int>("hw.physicalcpu");
  if (!n || *n <= 0) return std::nullopt;
  return static_cast<std::uint64_t>(*n);
}

std::optional<std::string> HostSystemInfo::cpu_model() {
  return sysctl_string("machdep.cpu.brand_string");
}

std::optional<std::string> HostSystemInfo::host_name() {
  char name[256] = {};
  // The last byte is held back so that a truncated name still ends in NUL.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return std::nullopt;
  return lossy_utf8(name);
}

std::optional<std::uint64_t> HostSystemInfo::process_count() {
  int mib[3] = {CTL_KERN, KERN_PROC, KERN_PROC_ALL};
  std::size_t size = 0;
  if (::sysctl(mib, 3, nullptr, &size, nullptr, 0) != 0) return std::nullopt;
  return size / sizeof(struct kinfo_proc);
}

}  // namespace pt
#endif
