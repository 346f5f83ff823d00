/*
 * Runs the whole status collection three ways: with every command scripted, with no program
 * available, and on the real machine. collect_zorv_status gets its runner, system reader, clock
 * and folders through StatusEnvironment, so the first two ways give exact figures, while the last
 * is compared with /proc and statvfs, mostly within tolerances. The order of steps matters: the
 * pauses for CPU and network sampling move the clock that later stamps the result. Boot time
 * parsing and uptime texts are checked on their own first.
 */
#include "zorv_overview/status_collector.hpp"

#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "platform/libplist_reader.hpp"
#include "platform/linux/posix_process_runner.hpp"
#include "platform/system_facilities.hpp"
#include "platform/unavailable_process_runner.hpp"
#include "support/fake_clock.hpp"
#include "support/fake_system_info.hpp"
#include "support/scripted_process_runner.hpp"
#include "support/temp_home.hpp"
#include "zorv_overview/zorv_status_json.hpp"

namespace pt {
namespace {

using test::cannot_start;
using test::exits;

using namespace std::chrono_literals;

constexpr std::int64_t kTen = 1767348000;  // 2026-01-02T10:00:00Z

TEST(StatusCollector, BootTimeAndUptimeTexts) {
  // The sec field is read, not usec, and a missing or negative value gives no result.
  EXPECT_EQ(parse_boot_seconds("{ sec = 1767344399, usec = 5 } Fri Jan  2 09:00:00 2026\n"),
            1767344399u);
  EXPECT_FALSE(parse_boot_seconds("{ usec = 5 }"));
  EXPECT_FALSE(parse_boot_seconds("{ sec = -5, usec = 5 }"));
  EXPECT_FALSE(parse_boot_seconds(""));

  // The extra 900 ms are cut off: 3600.9 s since boot reads as 3600.
  auto now = std::chrono::system_clock::time_point(std::chrono::seconds(kTen)) + 900ms;
  EXPECT_EQ(uptime_from_boot(kTen - 3600, now, 5), 3600u);
  EXPECT_EQ(uptime_from_boot(kTen + 10, now, 5), 5u);  // boot time in the future
  // With no boot time the last argument is the fallback, but 400 days is rejected and gives 0
  // while 364 days is kept.
  EXPECT_EQ(uptime_from_boot(std::nullopt, now, 400 * 86400), 0u);
  EXPECT_EQ(uptime_from_boot(std::nullopt, now, 364 * 86400), 364u * 86400);

  // 90000 s is one day plus 3600 s. Below a day only whole hours are shown, so anything under an
  // hour reads 0h.
  EXPECT_EQ(short_uptime_text(90000), "1d 1h");
  EXPECT_EQ(short_uptime_text(86399), "23h");
  EXPECT_EQ(short_uptime_text(3599), "0h");
  EXPECT_EQ(short_uptime_text(3600), "1h");
}

// Owns the runner, reader, clock and other services that a StatusEnvironment refers to without
// copying them, so a Machine must outlive the environments taken from it.
struct Machine {
  // Must stay declared before roots, whose initialiser reads home.root(); members are built in
  // declaration order.
  test::TempHome home;
  test::OnlyScriptedRunner runner;
  test::FakeSystemInfo info;
  test::FakeClock clock;
  LibplistReader plist;
  SystemRoots roots{home.root() + "/system"};

  Machine() {
    info.memory_figures = {16ull << 30, 4ull << 30, 1ull << 30, 2ull << 30, 1ull << 30};
    // Each pair is busy and total time, first overall and then per core. Usage is the change
    // between the readings: overall 50 of 100 is 50 percent, the first core's 50 of 50 is 100, and
    // the second core's 0 of 50 is 0.
    info.cpu_readings = {CpuTimes{{100, 1000}, {{50, 500}, {50, 500}}},
                         CpuTimes{{150, 1100}, {{100, 550}, {50, 550}}}};
    info.disk_list = {{"/dev/disk3s1", "apfs", "/", 1000ull << 30, 250ull << 30}};
    // Used when no boot time can be read: the first test gets 3600 from sysctl, the second gets
    // this 77.
    info.uptime = 77;
    // The CPU pause takes 200 ms and the network pause 250 ms, so starting 450 ms early puts the
    // time stamp exactly on kTen.
    clock.start_wall_clock_at(std::chrono::system_clock::time_point(std::chrono::seconds(kTen)) -
                              450ms);
  }
  StatusEnvironment env() {
    return StatusEnvironment{runner, info, clock, plist, roots, home.home(), home.path(".Trash")};
  }
};

TEST(StatusCollector, RunsEveryProbeInOrder) {
  Machine m;
  m.home.write(".Trash/old.zip", std::string(123, 'x'));
  // netstat and sw_vers have one reply each but run twice; the last reply for a command serves
  // again.
  m.runner
      .reply_to({"diskutil", "info", "-plist", "/"},
                exits(0,
                      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>DeviceNode</key>"
                      "<string>/dev/disk3s1s1</string></dict></plist>"))
      .reply_to({"sysctl", "-n", "kern.boottime"},
                exits(0, "{ sec = " + std::to_string(kTen - 1 - 3600) +
                             ", usec = 5 } Fri Jan  2 09:00:00 2026\n"))
      .reply_to({"sysctl", "-n", "vm.loadavg"}, exits(0, "{ 1.50 2.25 3.00 }\n"))
      .reply_to({"sysctl", "-n", "hw.perflevel0.logicalcpu"}, exits(0, "1\n"))
      .reply_to({"sysctl", "-n", "hw.perflevel1.logicalcpu"}, exits(0, "1\n"))
      .reply_to({"sysctl", "-n", "hw.physicalcpu"}, exits(0, "2\n"))
      .reply_to(
          {"ifconfig"},
          exits(0, "en0: flags=8863<UP> mtu 1500\n\tinet 10.0.0.5 netmask 0\n\tstatus: active\n"))
      .reply_to({"networksetup", "-listallhardwareports"},
                exits(0, "Hardware Port: Wi-Fi\nDevice: en0\n"))
      .reply_to({"netstat", "-ibn"}, exits(0, "Name\nen0 1500 <Link#6> a 1 0 0 1 0 0 0\n"))
      .reply_to({"hostname"}, exits(0, "studio.local\n"))
      .reply_to({"sw_vers", "-productVersion"}, exits(0, "14.5\n"))
      .reply_to({"ps", "-axo", "pid="}, exits(0, "  1\n  2\n  3\n  4\n  5\n\n"))
      .reply_to({"sysctl", "-n", "machdep.cpu.brand_string"}, exits(0, "Apple M2\n"))
      .reply_to({"sysctl", "-n", "hw.model"}, exits(0, "Mac14,3\n"))
      .reply_to({"system_profiler", "-json", "SPHardwareDataType"},
                exits(0, R"({"SPHardwareDataType":[{"machine_name":"Mac mini"}]})"))
      .reply_to({"system_profiler", "-json", "SPDisplaysDataType"},
                exits(0, R"({"SPDisplaysDataType":[{"_name":"Apple M2"}]})"))
      .reply_to({"scutil", "--proxy"}, exits(0, "  HTTPEnable : 1\n  HTTPProxy : p\n"))
      .reply_to({"system_profiler", "-json", "SPPowerDataType"},
                exits(0, R"({"SPPowerDataType":[{}]})"))
      .reply_to({"pmset", "-g", "batt"}, exits(0, "100%; charged; 0:00 remaining\n"))
      .reply_to({"ioreg", "-r", "-c", "AppleSmartBattery"}, exits(0, "\"Temperature\" = 3000\n"))
      .reply_to({"system_profiler", "-json", "SPBluetoothDataType"},
                exits(0, R"([{"_name":"Mouse"}])"))
      .reply_to({"ps", "-axo", "pid=,ppid=,pcpu=,pmem=,comm="},
                exits(0, "9 1 50.0 1.0 /bin/busy\n"));
  auto env = m.env();
  ZorvStatus s = collect_zorv_status(env);

  // sw_vers appears twice because the platform text and the hardware section each ask for it.
  // pmset appears because the power report has an entry, and the two netstat runs surround the
  // network pause.
  std::vector<std::string> expected = {
      "diskutil info -plist /",
      "sysctl -n kern.boottime",
      "sysctl -n vm.loadavg",
      "sysctl -n hw.perflevel0.logicalcpu",
      "sysctl -n hw.perflevel1.logicalcpu",
      "sysctl -n hw.physicalcpu",
      "ifconfig",
      "networksetup -listallhardwareports",
      "netstat -ibn",
      "netstat -ibn",
      "hostname",
      "sw_vers -productVersion",
      "ps -axo pid=",
      "sysctl -n machdep.cpu.brand_string",
      "sysctl -n hw.model",
      "system_profiler -json SPHardwareDataType",
      "sw_vers -productVersion",
      "system_profiler -json SPDisplaysDataType",
      "scutil --proxy",
      "system_profiler -json SPPowerDataType",
      "pmset -g batt",
      "ioreg -r -c AppleSmartBattery",
      "system_profiler -json SPBluetoothDataType",
      "ps -axo pid=,ppid=,pcpu=,pmem=,comm=",
  };
  EXPECT_EQ(m.runner.lines(), expected);
  EXPECT_GE(m.clock.advanced(), 450ms);

  // A whole second is written without a fraction. The stamp is taken after both pauses.
  EXPECT_EQ(s.collectedAt, "2026-01-02T10:00:00+00:00");
  EXPECT_EQ(s.host, "studio.local");
  EXPECT_EQ(s.platform, "darwin 14.5");
  // The scripted boot time is kTen - 3601, yet the result is 3600: uptime is worked out before the
  // network pause, while the clock is still short of kTen.
  EXPECT_EQ(s.uptimeSeconds, 3600u);
  EXPECT_EQ(s.uptime, "1h");
  EXPECT_EQ(s.procs, 5u);
  // The machine_name from the hardware report is preferred to the hw.model reply, Mac14,3.
  EXPECT_EQ(s.hardware.model, "Mac mini");
  EXPECT_EQ(s.hardware.cpuModel, "Apple M2");
  EXPECT_EQ(s.hardware.osVersion, "macOS 14.5");
  EXPECT_EQ(s.hardware.totalRam, "16.0 GB");
  // GB is counted in powers of 1024 here: 1000 x 2^30 bytes is 1000.0.
  EXPECT_EQ(s.hardware.diskSize, "1000.0 GB");
  EXPECT_EQ(s.cpu.usage, 50.0);
  EXPECT_EQ(s.cpu.perCore, (std::vector<double>{100.0, 0.0}));
  EXPECT_EQ(s.cpu.coreCount, 2u);
  EXPECT_EQ(s.cpu.load5, 2.25);
  EXPECT_EQ(s.memory.usedPercent, 25.0);
  EXPECT_EQ(s.memoryUsedPercent, 25.0);
  EXPECT_EQ(s.memory.swapUsed, 1ull << 30);
  EXPECT_EQ(s.diskUsedPercent, 75.0);
  ASSERT_EQ(s.disks.size(), 1u);
  // The DeviceNode from diskutil replaces the reader's /dev/disk3s1 for the root volume.
  EXPECT_EQ(s.disks[0].device, "/dev/disk3s1s1");
  ASSERT_EQ(s.network.size(), 1u);
  EXPECT_EQ(s.network[0].ip, "10.0.0.5");
  EXPECT_EQ(s.proxy.host, "p");
  ASSERT_EQ(s.batteries.size(), 1u);
  EXPECT_EQ(s.batteries[0].status, "charged");
  EXPECT_EQ(s.thermal.batteryTemp, 30.0);
  ASSERT_EQ(s.bluetooth.size(), 1u);
  ASSERT_EQ(s.topProcesses.size(), 1u);
  EXPECT_EQ(s.topProcesses[0].name, "busy");
  EXPECT_EQ(s.gpu.size(), 1u);
  EXPECT_EQ(s.trashSize, 123u);
  // m 25, d 75 (-2.5), c 50, u 3600: 97.5 -> 98.
  EXPECT_EQ(s.healthScore, 98);
  EXPECT_EQ(s.healthLabel, "优秀");
  EXPECT_EQ(s.healthMessage, "系统状态正常");
  EXPECT_EQ(s.healthScoreMsg, "Excellent");
  ASSERT_EQ(s.checks.size(), 3u);
  EXPECT_EQ(s.checks[0].value, "75% 已使用");
  EXPECT_EQ(s.checks[2].value, "1 小时 0 分钟");
  EXPECT_FALSE(s.sensors);
  EXPECT_TRUE(s.processAlerts.empty());
}

TEST(StatusCollector, WithoutProgramsTakesDefaultsAndTheReadersFigures) {
  Machine m;
  m.clock.start_wall_clock_at(std::chrono::system_clock::time_point(std::chrono::seconds(kTen)) +
                              50ms);  // only the 200 ms pause before: 250 ms past the second
  UnavailableProcessRunner unavailable;
  StatusEnvironment env{unavailable, m.info, m.clock, m.plist, m.roots, std::nullopt, std::nullopt};
  ZorvStatus s = collect_zorv_status(env);
  EXPECT_EQ(s.collectedAt, "2026-01-02T10:00:00.250+00:00");
  EXPECT_EQ(s.host, "unknown");
  EXPECT_EQ(s.platform, "darwin unknown");
  EXPECT_EQ(s.procs, 0u);
  EXPECT_EQ(s.uptimeSeconds, 77u);
  EXPECT_EQ(s.uptime, "0h");
  EXPECT_EQ(s.hardware.cpuModel, "Unknown CPU");
  // With no model from a command the CPU name is used in its place, here itself a default.
  EXPECT_EQ(s.hardware.model, "Unknown CPU");
  EXPECT_EQ(s.hardware.osVersion, "darwin unknown");
  EXPECT_EQ(s.cpu.coreCount, 2u);  // the logical count
  EXPECT_EQ(s.cpu.load1, 0.0);
  ASSERT_EQ(s.disks.size(), 1u);
  EXPECT_EQ(s.disks[0].device, "/dev/disk3s1");  // the reader's name
  EXPECT_TRUE(s.network.empty());
  EXPECT_FALSE(s.proxy.enabled);
  EXPECT_TRUE(s.batteries.empty());
  EXPECT_TRUE(s.bluetooth.empty());
  EXPECT_TRUE(s.gpu.empty());
  EXPECT_TRUE(s.topProcesses.empty());
  // No trash folder was passed, which counts as empty and is not an error.
  EXPECT_EQ(s.trashSize, 0u);
  EXPECT_EQ(s.memoryUsedPercent, 25.0);
  EXPECT_EQ(m.clock.advanced(), 200ms);  // no interface to measure, so no network pause

  // The environment refers to the same reader, so these changes reach the next run without
  // rebuilding it. With no hostname or ps output, the reader's host and process count are taken
  // before the defaults unknown and 0.
  m.info.host = "build-box";
  m.info.processes = 42;
  ZorvStatus with_reader = collect_zorv_status(env);
  EXPECT_EQ(with_reader.host, "build-box");
  EXPECT_EQ(with_reader.procs, 42u);
}

}  // namespace
}  // namespace pt

namespace pt {
namespace {

// Reads name, number and unit in threes. A line without a unit breaks that pattern and ends the
// loop, so a key must stand before the first such line, as the keys used here do. Values in kB
// become bytes, and a key that is not reached gives 0.
std::uint64_t meminfo_bytes(const std::string& key) {
  std::ifstream in("/proc/meminfo");
  std::string name, unit;
  std::uint64_t value = 0;
  while (in >> name >> value >> unit)
    if (name == key + ":") return value * 1024;
  return 0;
}

TEST(StatusCollector, ThisMachinesFiguresThroughThePlatformServices) {
  test::TempHome home;
  AppContext ctx;
  ctx.system_programs = make_system_program_runner(std::make_shared<PosixProcessRunner>());
  ctx.system_info = make_system_info();
  ctx.clock = std::make_shared<SystemClock>();
  ctx.plist = make_plist_reader();
  // ctx owns the services that env refers to, so it must stay alive until the collection is done.
  StatusEnvironment env = status_environment_of(ctx);
  // Other processes allocate while the collection runs, so the reading must lie between
  // the readings taken just before and just after it (with a small margin).
  auto used_now = [] {
    // Used means total minus available, so memory the kernel can reclaim does not count. The
    // collector's figure must follow the same definition.
    return static_cast<double>(meminfo_bytes("MemTotal") - meminfo_bytes("MemAvailable"));
  };
  double used_before = used_now();
  ZorvStatus s = collect_zorv_status(env);
  double used_after = used_now();

  EXPECT_EQ(s.memory.total, meminfo_bytes("MemTotal"));
  double margin = 0.05 * static_cast<double>(s.memory.total);
  // min and max are needed because memory use may rise or fall during the run.
  EXPECT_GE(static_cast<double>(s.memory.used), std::min(used_before, used_after) - margin);
  EXPECT_LE(static_cast<double>(s.memory.used), std::max(used_before, used_after) + margin);
  EXPECT_EQ(s.memory.swapTotal, meminfo_bytes("SwapTotal"));

  struct statvfs root {};
  ASSERT_EQ(::statvfs("/", &root), 0);
  std::uint64_t total = static_cast<std::uint64_t>(root.f_blocks) * root.f_frsize;
  // f_bavail leaves out blocks reserved for the superuser, which f_bfree would include. Both block
  // counts are in units of f_frsize, not f_bsize.
  std::uint64_t available = static_cast<std::uint64_t>(root.f_bavail) * root.f_frsize;
  auto root_entry = std::find_if(s.disks.begin(), s.disks.end(),
                                 [](const DiskStatus& d) { return d.mount == "/"; });
  // The root volume may be absent from the list, for example in a container, and then these checks
  // are skipped.
  if (root_entry != s.disks.end()) {
    EXPECT_EQ(root_entry->total, total);
    EXPECT_NEAR(static_cast<double>(root_entry->total - root_entry->used),
                static_cast<double>(available), 0.02 * static_cast<double>(total));
    EXPECT_NEAR(s.diskUsedPercent, static_cast<double>(total - available) / total * 100, 2.0);
  }

  std::ifstream uptime_file("/proc/uptime");
  double uptime = 0;
  // Only the first number is read, the seconds since boot. This happens after the collection, so
  // the 5 s tolerance must cover the time that passes after the collector's own uptime reading.
  uptime_file >> uptime;
  EXPECT_NEAR(static_cast<double>(s.uptimeSeconds), uptime, 5.0);

  // Configured processors are counted, not just those online.
  EXPECT_EQ(static_cast<long>(s.cpu.perCore.size()), ::sysconf(_SC_NPROCESSORS_CONF));
  EXPECT_GE(s.cpu.usage, 0.0);
  EXPECT_LE(s.cpu.usage, 100.0);
  EXPECT_EQ(s.cpu.logicalCpu, s.cpu.perCore.size());
  EXPECT_GT(s.procs, 0u);
  EXPECT_NE(s.host, "unknown");
  EXPECT_EQ(s.platform, "darwin unknown");  // sw_vers is never run here
  EXPECT_EQ(s.checks.size(), 3u);

  Json j = zorv_status_to_json(s);
  std::vector<std::string> keys;
  // Iteration follows insertion order, as the expected list is not alphabetical, so the comparison
  // fixes the order of the keys as well as their names.
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"collectedAt",
                                            "host",
                                            "platform",
                                            "uptime",
                                            "procs",
                                            "hardware",
                                            "healthScore",
                                            "healthLabel",
                                            "healthMessage",
                                            "healthScoreMsg",
                                            "cpu",
                                            "gpu",
                                            "memory",
                                            "disks",
                                            "trashSize",
                                            "trashApprox",
                                            "diskIo",
                                            "network",
                                            "networkHistory",
                                            "proxy",
                                            "batteries",
                                            "thermal",
                                            "sensors",
                                            "bluetooth",
                                            "topProcesses",
                                            "processWatch",
                                            "processAlerts",
                                            "diskUsedPercent",
                                            "memoryUsedPercent",
                                            "uptimeSeconds",
                                            "checks"}));
}

}  // namespace
}  // namespace pt
