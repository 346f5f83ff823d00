/*
 * Feeds fixed /proc texts to the parsers and checks the figures they derive, with no dependence on
 * the machine. The memory, processor, mount and uptime parsers each turn one text into values,
 * while cpu_usage_between, device_backed_mounts and root_disk work on values already parsed.
 * Malformed or incomplete text must give an empty or zero result, or have the bad line dropped.
 */
#include "platform/linux/procfs_texts.hpp"

#include <gtest/gtest.h>

namespace pt {
namespace {

TEST(ProcfsTexts, Meminfo) {
  MemoryFigures m = parse_meminfo(
      "MemTotal:       16000000 kB\nMemFree:         1000000 kB\nMemAvailable:    6000000 kB\n"
      "Buffers:          200000 kB\nCached:          3000000 kB\nSwapCached:            0 kB\n"
      "SwapTotal:       2000000 kB\nSwapFree:        1500000 kB\n");
  EXPECT_EQ(m.total, 16000000ull * 1024);
  // Used is total minus available, 16,000,000 - 6,000,000, and not total minus free.
  EXPECT_EQ(m.used, 10000000ull * 1024);
  EXPECT_EQ(m.free, 1000000ull * 1024);
  EXPECT_EQ(m.swap_total, 2000000ull * 1024);
  EXPECT_EQ(m.swap_available, 1500000ull * 1024);
  // An old kernel without MemAvailable: free, buffers and cache count as available.
  MemoryFigures old =
      parse_meminfo("MemTotal: 1000 kB\nMemFree: 100 kB\nBuffers: 50 kB\nCached: 250 kB\n");
  // Available is 100 + 50 + 250 = 400, which leaves 600 of 1000 used.
  EXPECT_EQ(old.used, 600u * 1024);
  EXPECT_EQ(parse_meminfo("").total, 0u);
}

TEST(ProcfsTexts, StatTicks) {
  CpuTimes t = parse_proc_stat(
      "cpu  100 10 50 800 40 0 5 0 7 0\ncpu0 60 5 25 400 20 0 5 0 7 0\ncpu1 40 5 25 400 20 0 0 0 0 "
      "0\n"
      "intr 12345 0\ncpufreq 1\nctxt 99\n");
  EXPECT_EQ(t.overall.total, 1005u);  // guest time is inside user already
  EXPECT_EQ(t.overall.busy, 165u);    // idle and iowait are not busy
  // The "cpufreq" line starts with "cpu" too but must not count as a core.
  ASSERT_EQ(t.per_core.size(), 2u);
  EXPECT_EQ(t.per_core[0].busy, 95u);
  EXPECT_EQ(t.per_core[1].total, 490u);

  // Each pair is busy, then total. Overall, busy grows by 265 - 165 = 100 while total grows by
  // 1205 - 1005 = 200, hence 50 percent. The second core's total stays at 490, so dividing by the
  // difference would divide by zero.
  CpuUsage u = cpu_usage_between(t, CpuTimes{{265, 1205}, {{195, 615}, {95, 490}, {1, 2}}});
  EXPECT_FLOAT_EQ(u.overall, 50.0f);
  ASSERT_EQ(u.per_core.size(), 3u);
  EXPECT_FLOAT_EQ(u.per_core[0], 100.0f * 100 / 100);
  EXPECT_FLOAT_EQ(u.per_core[1], 0.0f);  // no time passed
  EXPECT_FLOAT_EQ(u.per_core[2], 0.0f);  // not in the first reading
}

TEST(ProcfsTexts, MountsAndDisks) {
  auto mounts = parse_proc_mounts(
      "proc /proc proc rw 0 0\n/dev/vda / ext4 rw 0 0\n"
      "/dev/sdb1 /media/My\\040Disk vfat rw 0 0\ntmpfs /dev/shm tmpfs rw 0 0\n"
      "/dev/vda /etc/hosts ext4 rw 0 0\n/dev/vda / ext4 rw 0 0\nbroken\n");
  // Seven lines give six mounts, since "broken" lacks the needed fields.
  ASSERT_EQ(mounts.size(), 6u);
  EXPECT_EQ(mounts[2].mount_point, "/media/My Disk");
  auto disks = device_backed_mounts(mounts);
  // The repeated mount at "/" is listed once, but the same device at another mount point stays a
  // separate entry.
  ASSERT_EQ(disks.size(), 3u);
  EXPECT_EQ(disks[0].mount_point, "/");
  EXPECT_EQ(disks[1].file_system, "vfat");
  EXPECT_EQ(disks[2].mount_point, "/etc/hosts");

  std::vector<MountedDisk> list = {{"/dev/b", "x", "/data", 1, 1}, {"/dev/a", "x", "//", 2, 2}};
  // "//" counts as the root even though it comes second; once it is removed, the first disk is the
  // fallback.
  EXPECT_EQ(root_disk(list)->name, "/dev/a");
  list.pop_back();
  EXPECT_EQ(root_disk(list)->name, "/dev/b");
  EXPECT_EQ(root_disk({}), nullptr);
}

TEST(ProcfsTexts, UptimeLoadAndProcessor) {
  EXPECT_EQ(parse_proc_uptime("910.92 2017.82\n"), 910u);
  EXPECT_FALSE(parse_proc_uptime("x 1\n"));
  auto loads = parse_proc_loadavg("0.52 0.58 0.59 1/467 12345\n");
  ASSERT_TRUE(loads);
  EXPECT_EQ(loads->five, 0.58);
  EXPECT_FALSE(parse_proc_loadavg("0.52\n"));
  std::string cpuinfo =
      "processor\t: 0\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\nphysical id\t: 0\ncore "
      "id\t\t: 0\n\n"
      "processor\t: 1\nmodel name\t: Intel(R) Xeon(R) CPU @ 2.20GHz\nphysical id\t: 0\ncore "
      "id\t\t: 0\n\n"
      "processor\t: 2\nphysical id\t: 0\ncore id\t\t: 1\n";
  EXPECT_EQ(cpuinfo_model_name(cpuinfo), "Intel(R) Xeon(R) CPU @ 2.20GHz");
  // Cores are counted as distinct pairs of physical id and core id: (0,0) appears twice and (0,1)
  // once, which makes 2.
  EXPECT_EQ(cpuinfo_physical_cores(cpuinfo), 2u);
  EXPECT_FALSE(cpuinfo_physical_cores("processor\t: 0\nBogoMIPS\t: 50\n"));
  EXPECT_FALSE(cpuinfo_model_name("processor\t: 0\n"));
}

}  // namespace
}  // namespace pt
