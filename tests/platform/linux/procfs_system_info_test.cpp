// The Linux reader against this machine's own figures, read independently.
#include "platform/host_system_info.hpp"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace pt {
namespace {

// Maps each name, without its trailing colon, to its number as printed. Lines without a number are
// skipped, and looking up an absent name with [] later gives 0.
std::map<std::string, std::uint64_t> meminfo_kib() {
  std::ifstream in("/proc/meminfo");
  std::map<std::string, std::uint64_t> values;
  std::string key;
  std::uint64_t value = 0;
  std::string unit;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    if (words >> key >> value) values[key.substr(0, key.size() - 1)] = value;
  }
  return values;
}

// The fraction applies to the larger value, and the extra 1 keeps tiny or zero readings from
// failing on rounding. With 100, 104 and 0.05, the difference 4 is within 5.2 + 1.
bool near(double a, double b, double fraction) {
  return std::fabs(a - b) <= fraction * std::max(std::fabs(a), std::fabs(b)) + 1;
}

TEST(HostSystemInfo, AgreesWithTheMachine) {
  HostSystemInfo info;
  auto kib = meminfo_kib();
  MemoryFigures m = info.memory();
  EXPECT_EQ(m.total, kib["MemTotal"] * 1024);
  // Memory moves between readings: a few percent of the total.
  EXPECT_TRUE(near(static_cast<double>(m.used),
                   static_cast<double>((kib["MemTotal"] - kib["MemAvailable"]) * 1024), 0.05));
  EXPECT_EQ(m.swap_total, kib["SwapTotal"] * 1024);

  struct statvfs root {};
  ASSERT_EQ(::statvfs("/", &root), 0);
  auto disks = info.disks();
  const MountedDisk* disk = root_disk(disks);
  ASSERT_NE(disk, nullptr);
  // root_disk may return a disk mounted elsewhere when none is at "/", and its sizes could not
  // then be compared with statvfs("/").
  if (disk->mount_point == "/") {
    // f_blocks counts units of f_frsize, not of f_bsize. The total is fixed and must match
    // exactly, while free space can change between the two readings.
    EXPECT_EQ(disk->total, static_cast<std::uint64_t>(root.f_blocks) * root.f_frsize);
    EXPECT_TRUE(near(static_cast<double>(disk->available),
                     static_cast<double>(root.f_bavail) * root.f_frsize, 0.02));
  }
  for (const auto& d : disks) EXPECT_EQ(d.name.rfind("/dev/", 0), 0u) << d.name;

  struct sysinfo si {};
  ASSERT_EQ(::sysinfo(&si), 0);
  EXPECT_TRUE(
      near(static_cast<double>(info.uptime_seconds()), static_cast<double>(si.uptime), 0.01));

  long cores = ::sysconf(_SC_NPROCESSORS_CONF);
  CpuTimes t = info.cpu_times();
  EXPECT_EQ(static_cast<long>(t.per_core.size()), cores);
  EXPECT_GT(t.overall.total, 0u);
  ASSERT_TRUE(info.load_averages());
  EXPECT_GT(info.process_count().value_or(0), 0u);
  char host[256] = {};
  // One byte less than the buffer is offered, so the last zero remains even if the name is cut.
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(info.host_name(), std::string(host));
}

}  // namespace
}  // namespace pt
