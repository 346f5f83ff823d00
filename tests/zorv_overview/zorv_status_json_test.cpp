/*
 * Pins the exact JSON written for a status overview and a space analysis. Values are filled into
 * plain structs, converted, then compared as compact strings, so a change in key name, key order
 * or number form fails the test. Both the all-defaults form and filled list entries are covered.
 */
#include "zorv_overview/zorv_status_json.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "zorv_overview/zorv_overview_writer.hpp"

namespace pt {
namespace {

TEST(ZorvStatusJson, EmptyOverviewKeysInOrder) {
  ZorvOverview overview;
  Json snapshot = Json::object();
  // A member already in the snapshot must survive and stay first, since the writer only adds its
  // own key beside it.
  snapshot["disk"] = 1;
  write_zorv_overview(snapshot, overview);
  // Floating-point fields print as 0.0 and integer fields as 0, so changing a member's type
  // changes the output. Defaults are not all blank: sensors is null where the other lists are [],
  // and processWatch starts enabled with a threshold of 100.0 and a window of "5m0s".
  EXPECT_EQ(
      to_compact(snapshot),
      R"({"disk":1,"zorvOverview":{"status":{"collectedAt":"","host":"","platform":"","uptime":"",)"
      R"("procs":0,"hardware":{"model":"","cpuModel":"","totalRam":"","diskSize":"","osVersion":"",)"
      R"("refreshRate":""},"healthScore":0,"healthLabel":"","healthMessage":"","healthScoreMsg":"",)"
      R"("cpu":{"usage":0.0,"perCore":[],"perCoreEstimated":false,"load1":0.0,"load5":0.0,)"
      R"("load15":0.0,"coreCount":0,"logicalCpu":0,"pCoreCount":0,"eCoreCount":0},"gpu":[],)"
      R"("memory":{"used":0,"total":0,"usedPercent":0.0,"swapUsed":0,"swapTotal":0,"cached":0,)"
      R"("pressure":""},"disks":[],"trashSize":0,"trashApprox":false,)"
      R"("diskIo":{"readRate":0.0,"writeRate":0.0},"network":[],)"
      R"("networkHistory":{"rxHistory":[],"txHistory":[]},"proxy":{"enabled":false,"type":"",)"
      R"("host":""},"batteries":[],"thermal":{"cpuTemp":0.0,"gpuTemp":0.0,"batteryTemp":0.0,)"
      R"("fanSpeed":0,"fanCount":0,"systemPower":0.0,"adapterPower":0.0,"batteryPower":0.0},)"
      R"("sensors":null,"bluetooth":[],"topProcesses":[],)"
      R"("processWatch":{"enabled":true,"cpuThreshold":100.0,"window":"5m0s"},)"
      R"("processAlerts":[],"diskUsedPercent":0.0,"memoryUsedPercent":0.0,"uptimeSeconds":0,)"
      R"("checks":[]},"analyze":{"totalBytes":0,"insightCount":0,"entries":[]}}})");

  Json none = Json::object();
  // An absent overview still writes its key, with null as the value, so a reader can tell it from
  // an empty one.
  write_zorv_overview(none, std::nullopt);
  EXPECT_EQ(to_compact(none), R"({"zorvOverview":null})");
}

TEST(ZorvStatusJson, ListEntriesAndNumberForms) {
  ZorvStatus s;
  s.healthScore = 87;
  // These initialisers are positional, so reordering struct members would move values to other
  // keys. Negative values such as -1.0 pass through unclamped.
  s.gpu.push_back(GpuStatus{"Apple M2", -1.0, 0.0, 1.5, 10, "Apple"});
  // JSON has no NaN or infinity, so this percentage, like the infinite memoryUsedPercent below, is
  // written as null.
  s.disks.push_back(DiskStatus{"/", "/dev/disk3s1", 5, 0, NAN, "apfs", false});
  s.batteries.push_back(BatteryStatus{85.5, "charging", "1:23", "Good", -1, 88});
  s.topProcesses.push_back(ProcessStatus{-1, 1, "Finder", "/S/Finder", 1.25, 0.5});
  // Once the optional list is set, sensors changes from null to an array.
  s.sensors = std::vector<SensorReading>{{"CPU", 40.0, "C", ""}};
  s.checks.push_back(HealthCheck{"disk", "磁盘", "80% 已使用", "warn"});
  s.memoryUsedPercent = INFINITY;
  Json j = zorv_status_to_json(s);
  EXPECT_EQ(
      to_compact(j["gpu"]),
      R"([{"name":"Apple M2","usage":-1.0,"memoryUsed":0.0,"memoryTotal":1.5,"coreCount":10,"note":"Apple"}])");
  EXPECT_EQ(
      to_compact(j["disks"]),
      R"([{"mount":"/","device":"/dev/disk3s1","used":5,"total":0,"usedPercent":null,"fstype":"apfs","external":false}])");
  EXPECT_EQ(
      to_compact(j["batteries"]),
      R"([{"percent":85.5,"status":"charging","timeLeft":"1:23","health":"Good","cycleCount":-1,"capacity":88}])");
  EXPECT_EQ(
      to_compact(j["topProcesses"]),
      R"([{"pid":-1,"ppid":1,"name":"Finder","command":"/S/Finder","cpu":1.25,"memory":0.5}])");
  EXPECT_EQ(to_compact(j["sensors"]), R"([{"label":"CPU","value":40.0,"unit":"C","note":""}])");
  EXPECT_EQ(to_compact(j["checks"]),
            R"([{"id":"disk","label":"磁盘","value":"80% 已使用","severity":"warn"}])");
  EXPECT_EQ(to_compact(j["healthScore"]), "87");
  EXPECT_EQ(to_compact(j["memoryUsedPercent"]), "null");

  // The total of 31 and the count of 5 deliberately disagree with the single entry of size 5: both
  // are written as given, not recomputed from the entries.
  SpaceAnalysis a{31, 5, {{"logs", "日志", "~/Library/Logs", 5, "logs", true}}};
  EXPECT_EQ(
      to_compact(space_analysis_to_json(a)),
      R"({"totalBytes":31,"insightCount":5,"entries":[{"id":"logs","name":"日志","path":"~/Library/Logs","size":5,"kind":"logs","cleanable":true}]})");
}

}  // namespace
}  // namespace pt
