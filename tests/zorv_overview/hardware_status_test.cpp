#include "zorv_overview/hardware_status.hpp"

#include <gtest/gtest.h>

#include "platform/libplist_reader.hpp"
#include "support/fake_system_info.hpp"
#include "support/scripted_process_runner.hpp"

namespace pt {
namespace {

using test::cannot_start;
using test::exits;

std::string plist_dict(const std::string& entries) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + entries +
         "</dict>\n</plist>\n";
}

TEST(DiskStatuses, DeviceExternalAndFigures) {
  const std::vector<MountedDisk> disks = {
      {"/dev/disk3s1s1", "apfs", "/", 1000, 250},
      {"/dev/disk4s1", "exfat", "/Volumes/USB", 100, 40},
      {"/dev/disk3s5", "apfs", "/System/Volumes/Data", 1000, 250},
      {"/dev/disk5", "hfs", "/Volumes", 0, 0},
      {"/dev/disk6", "apfs", "/Library/Developer/CoreSimulator/Volumes/iOS_21A", 10, 20},
  };
  test::OnlyScriptedRunner runner;
  runner
      .reply_to({"diskutil", "info", "-plist", "/"},
                exits(0, plist_dict("<key>DeviceIdentifier</key><string>disk3s1</string>\n")))
      .reply_to({"diskutil", "info", "-plist", "/Volumes/USB"},
                exits(0, plist_dict("<key>DeviceIdentifier</key><string>disk4s1</string>\n"
                                    "<key>DeviceNode</key><string>/dev/disk4s1x</string>\n")))
      .reply_to({"diskutil", "info", "-plist", "/System/Volumes/Data"}, exits(0, "not a plist"))
      .reply_to({"diskutil", "info", "-plist", "/Volumes"},
                exits(0, plist_dict("<key>DeviceNode</key><integer>3</integer>\n")));
  LibplistReader plist;
  auto statuses = collect_disk_statuses(runner, plist, disks);
  ASSERT_EQ(statuses.size(), 5u);
  std::vector<std::string> devices, mounts;
  std::vector<bool> external;
  for (const auto& s : statuses) {
    devices.push_back(s.device);
    mounts.push_back(s.mount);
    external.push_back(s.external);
  }
  EXPECT_EQ(devices, (std::vector<std::string>{"/dev/disk3s1", "/dev/disk4s1x", "/dev/disk3s5",
                                               "/dev/disk5", "/dev/disk6"}));
  EXPECT_EQ(external, (std::vector<bool>{false, true, false, false, true}));
  EXPECT_EQ(runner.runs.size(), 5u);  // one diskutil per disk, in order
  EXPECT_EQ(runner.runs[1].args.back(), "/Volumes/USB");
  EXPECT_EQ(statuses[0].used, 750u);
  EXPECT_EQ(statuses[0].usedPercent, 75.0);
  EXPECT_EQ(statuses[0].fstype, "apfs");
  EXPECT_EQ(statuses[3].usedPercent, 0.0);  // total 0
  EXPECT_EQ(statuses[4].used, 0u);          // more available than total
}

TEST(CpuStatus, LoadsAndCoreCounts) {
  EXPECT_EQ(parse_loadavg_text("{ 1.50 2.25 }\n").one, 1.5);
  EXPECT_EQ(parse_loadavg_text("{ 1.50 2.25 }\n").five, 2.25);
  EXPECT_EQ(parse_loadavg_text("{ 1.50 2.25 }\n").fifteen, 0.0);
  LoadAverages skipped = parse_loadavg_text("{ x 0.5 y 1 2 3 }");
  EXPECT_EQ(skipped.one, 0.5);
  EXPECT_EQ(skipped.fifteen, 2.0);

  test::FakeSystemInfo info;
  CpuStatus cpu = cpu_status_of(CpuUsage{12.5f, {10.0f, 15.0f, 0.0f, 25.0f}});
  test::OnlyScriptedRunner runner;
  runner.reply_to({"sysctl", "-n", "vm.loadavg"}, exits(0, "{ 1.50 2.25 3.00 }\n"))
      .reply_to({"sysctl", "-n", "hw.perflevel0.logicalcpu"}, exits(0, "8\n"));
  fill_cpu_counts(cpu, runner, info);
  EXPECT_EQ(cpu.usage, 12.5);
  EXPECT_EQ(cpu.perCore, (std::vector<double>{10.0, 15.0, 0.0, 25.0}));
  EXPECT_EQ(cpu.logicalCpu, 4u);
  EXPECT_EQ(cpu.load15, 3.0);
  EXPECT_EQ(cpu.pCoreCount, 8u);
  EXPECT_EQ(cpu.eCoreCount, 0u);
  EXPECT_EQ(cpu.coreCount, 4u);  // hw.physicalcpu missing: the logical count
  EXPECT_FALSE(cpu.perCoreEstimated);

  // Without the programs the reader's figures stand in.
  info.loads = LoadAverages{0.25, 0.5, 0.75};
  info.physical_cores = 2;
  test::OnlyScriptedRunner none;
  CpuStatus linux_cpu = cpu_status_of(CpuUsage{1.0f, {1.0f, 1.0f, 1.0f, 1.0f}});
  fill_cpu_counts(linux_cpu, none, info);
  EXPECT_EQ(linux_cpu.load1, 0.25);
  EXPECT_EQ(linux_cpu.load15, 0.75);
  EXPECT_EQ(linux_cpu.coreCount, 2u);
  EXPECT_EQ(linux_cpu.pCoreCount, 0u);
}

TEST(MemoryStatus, FromReaderFigures) {
  MemoryStatus m = memory_status_of({1000, 250, 100, 400, 150});
  EXPECT_EQ(m.used, 250u);
  EXPECT_EQ(m.total, 1000u);
  EXPECT_EQ(m.usedPercent, 25.0);
  EXPECT_EQ(m.swapTotal, 400u);
  EXPECT_EQ(m.swapUsed, 250u);
  EXPECT_EQ(m.cached, 100u);
  EXPECT_EQ(m.pressure, "");
  EXPECT_EQ(memory_status_of({}).usedPercent, 0.0);
}

TEST(GpuStatus, FromDisplaysReport) {
  test::OnlyScriptedRunner runner;
  runner.reply_to({"system_profiler", "-json", "SPDisplaysDataType"},
                  exits(0, R"({"SPDisplaysDataType":[
      {"_name": "Radeon", "spdisplays_vram": "1536 MB", "sppci_cores": "+24 cores",
       "spdisplays_vendor": "AMD"},
      {"sppci_model": "Apple M2", "spdisplays_vram": "8 GB", "sppci_cores": "ten"},
      {"spdisplays_vram": "lots"}]})"));
  auto gpus = collect_gpus(runner);
  ASSERT_EQ(gpus.size(), 3u);
  EXPECT_EQ(gpus[0].name, "Radeon");
  EXPECT_EQ(gpus[0].memoryTotal, 1.5);
  EXPECT_EQ(gpus[0].coreCount, 24u);
  EXPECT_EQ(gpus[0].note, "AMD");
  EXPECT_EQ(gpus[0].usage, -1.0);
  EXPECT_EQ(gpus[1].name, "Apple M2");
  EXPECT_EQ(gpus[1].memoryTotal, 8.0);
  EXPECT_EQ(gpus[1].coreCount, 0u);
  EXPECT_EQ(gpus[2].name, "GPU");
  EXPECT_EQ(gpus[2].memoryTotal, 0.0);

  test::OnlyScriptedRunner not_array;
  not_array.reply_to({"system_profiler", "-json", "SPDisplaysDataType"},
                     exits(0, R"({"SPDisplaysDataType":{}})"));
  EXPECT_TRUE(collect_gpus(not_array).empty());
}

TEST(HardwareInfo, ModelChoiceAndSizes) {
  test::FakeSystemInfo info;
  info.memory_figures.total = 16ull << 30;
  const std::vector<std::string> brand = {"sysctl", "-n", "machdep.cpu.brand_string"};
  const std::vector<std::string> hw_model = {"sysctl", "-n", "hw.model"};
  const std::vector<std::string> hardware = {"system_profiler", "-json", "SPHardwareDataType"};

  test::OnlyScriptedRunner mac;
  mac.reply_to(brand, exits(0, "Apple M2 Pro\n"))
      .reply_to(hw_model, exits(0, "Mac14,10\n"))
      .reply_to(hardware, exits(0, R"({"SPHardwareDataType":[{"machine_name":"MacBook Pro"}]})"))
      .reply_to({"sw_vers", "-productVersion"}, exits(0, "14.5\n"));
  HardwareInfo h = collect_hardware(mac, info, 500107862016);
  EXPECT_EQ(h.cpuModel, "Apple M2 Pro");
  EXPECT_EQ(h.model, "MacBook Pro");
  EXPECT_EQ(h.osVersion, "macOS 14.5");
  EXPECT_EQ(h.totalRam, "16.0 GB");
  EXPECT_EQ(h.diskSize, "465.8 GB");
  EXPECT_EQ(h.refreshRate, "");

  test::OnlyScriptedRunner no_name;
  no_name.reply_to(hw_model, exits(0, " Mac14,10 \n"))
      .reply_to(hardware, exits(0, R"({"SPHardwareDataType":[{}]})"));
  HardwareInfo n = collect_hardware(no_name, info, 0);
  EXPECT_EQ(n.cpuModel, "Mac14,10");
  EXPECT_EQ(n.model, "Mac14,10");
  EXPECT_EQ(n.osVersion, "darwin unknown");
  EXPECT_EQ(n.diskSize, "0.0 GB");

  test::OnlyScriptedRunner no_profiler;
  no_profiler.reply_to(brand, exits(0, "Apple M1\n"))
      .reply_to(hw_model, exits(0, "MacBookAir10,1\n"));
  EXPECT_EQ(collect_hardware(no_profiler, info, 0).model, "Apple M1");

  test::OnlyScriptedRunner none;
  EXPECT_EQ(collect_hardware(none, info, 0).cpuModel, "Unknown CPU");
  info.model = "Intel(R) Xeon(R)";  // the reader's name stands in for sysctl
  HardwareInfo linux_hw = collect_hardware(none, info, 0);
  EXPECT_EQ(linux_hw.cpuModel, "Intel(R) Xeon(R)");
  EXPECT_EQ(linux_hw.model, "Intel(R) Xeon(R)");
}

}  // namespace
}  // namespace pt
