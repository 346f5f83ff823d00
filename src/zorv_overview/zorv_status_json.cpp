/*
 * Copies the machine status and disk-space structs into Json trees that keep the struct's values
 * without recomputing them. Small converters inside the unnamed namespace handle one struct
 * apiece, and list_json runs such a converter over a vector. zorv_status_to_json assembles those
 * pieces into one object, and zorv_overview_to_json places it beside the space analysis. No state
 * is shared and no call order is needed, since a result depends on the argument alone. Key names
 * are string literals, so renaming a struct field leaves the output unchanged until the literal is
 * edited too.
 */
#include "zorv_overview/zorv_status_json.hpp"

namespace pt {
namespace {

// Starts from an explicit array so that an empty vector gives [] and not null. Items keep their
// order, and duplicates stay.
template <class T, class ToJson>
Json list_json(const std::vector<T>& items, ToJson to_json) {
  Json out = Json::array();
  for (const auto& item : items) out.push_back(to_json(item));
  return out;
}

// Wraps each double in a Json so that plain numbers can use list_json as well; {0.5, 12.0} becomes
// an array of two numbers.
Json number_list(const std::vector<double>& values) {
  return list_json(values, [](double v) { return Json(v); });
}

// The inner braces are key and value pairs, so the outer braces build an object and not an array
// of arrays.
Json hardware_json(const HardwareInfo& h) {
  return Json{{"model", h.model},       {"cpuModel", h.cpuModel},   {"totalRam", h.totalRam},
              {"diskSize", h.diskSize}, {"osVersion", h.osVersion}, {"refreshRate", h.refreshRate}};
}

// perCore is the one nested list here. Its length is not checked against coreCount or logicalCpu,
// which are copied as they are.
Json cpu_json(const CpuStatus& c) {
  Json out = Json::object();
  out["usage"] = c.usage;
  out["perCore"] = number_list(c.perCore);
  out["perCoreEstimated"] = c.perCoreEstimated;
  out["load1"] = c.load1;
  out["load5"] = c.load5;
  out["load15"] = c.load15;
  out["coreCount"] = c.coreCount;
  out["logicalCpu"] = c.logicalCpu;
  out["pCoreCount"] = c.pCoreCount;
  out["eCoreCount"] = c.eCoreCount;
  return out;
}

// Handed to list_json as a converter, so it must keep taking one item and returning one Json.
Json gpu_json(const GpuStatus& g) {
  Json out = Json::object();
  out["name"] = g.name;
  out["usage"] = g.usage;
  out["memoryUsed"] = g.memoryUsed;
  out["memoryTotal"] = g.memoryTotal;
  out["coreCount"] = g.coreCount;
  out["note"] = g.note;
  return out;
}

Json memory_json(const MemoryStatus& m) {
  Json out = Json::object();
  out["used"] = m.used;
  out["total"] = m.total;
  out["usedPercent"] = m.usedPercent;
  out["swapUsed"] = m.swapUsed;
  out["swapTotal"] = m.swapTotal;
  out["cached"] = m.cached;
  out["pressure"] = m.pressure;
  return out;
}

Json disk_json(const DiskStatus& d) {
  Json out = Json::object();
  out["mount"] = d.mount;
  out["device"] = d.device;
  out["used"] = d.used;
  out["total"] = d.total;
  out["usedPercent"] = d.usedPercent;
  out["fstype"] = d.fstype;
  out["external"] = d.external;
  return out;
}

// Holds the current rates of one interface; the rate history belongs to the whole status and is
// written under "networkHistory".
Json interface_json(const NetworkInterfaceStatus& n) {
  Json out = Json::object();
  out["name"] = n.name;
  out["rxRateMbs"] = n.rxRateMbs;
  out["txRateMbs"] = n.txRateMbs;
  out["ip"] = n.ip;
  return out;
}

Json battery_json(const BatteryStatus& b) {
  Json out = Json::object();
  out["percent"] = b.percent;
  out["status"] = b.status;
  out["timeLeft"] = b.timeLeft;
  out["health"] = b.health;
  out["cycleCount"] = b.cycleCount;
  out["capacity"] = b.capacity;
  return out;
}

Json thermal_json(const ThermalStatus& t) {
  Json out = Json::object();
  out["cpuTemp"] = t.cpuTemp;
  out["gpuTemp"] = t.gpuTemp;
  out["batteryTemp"] = t.batteryTemp;
  out["fanSpeed"] = t.fanSpeed;
  out["fanCount"] = t.fanCount;
  out["systemPower"] = t.systemPower;
  out["adapterPower"] = t.adapterPower;
  out["batteryPower"] = t.batteryPower;
  return out;
}

// Reached only when the status has a sensor list at all; see the "sensors" key in
// zorv_status_to_json.
Json sensor_json(const SensorReading& s) {
  Json out = Json::object();
  out["label"] = s.label;
  out["value"] = s.value;
  out["unit"] = s.unit;
  out["note"] = s.note;
  return out;
}

Json bluetooth_json(const BluetoothDevice& b) {
  Json out = Json::object();
  out["name"] = b.name;
  out["connected"] = b.connected;
  out["battery"] = b.battery;
  return out;
}

Json process_json(const ProcessStatus& p) {
  Json out = Json::object();
  out["pid"] = p.pid;
  out["ppid"] = p.ppid;
  out["name"] = p.name;
  out["command"] = p.command;
  out["cpu"] = p.cpu;
  out["memory"] = p.memory;
  return out;
}

// The threshold and window come from the alert itself, not from the processWatch settings written
// elsewhere in the status, so the two may differ.
Json alert_json(const ProcessAlert& a) {
  Json out = Json::object();
  out["pid"] = a.pid;
  out["name"] = a.name;
  out["command"] = a.command;
  out["cpu"] = a.cpu;
  out["threshold"] = a.threshold;
  out["window"] = a.window;
  out["triggeredAt"] = a.triggeredAt;
  out["status"] = a.status;
  return out;
}

Json check_json(const HealthCheck& c) {
  Json out = Json::object();
  out["id"] = c.id;
  out["label"] = c.label;
  out["value"] = c.value;
  out["severity"] = c.severity;
  return out;
}

Json clue_json(const SpaceClue& c) {
  Json out = Json::object();
  out["id"] = c.id;
  out["name"] = c.name;
  out["path"] = c.path;
  out["size"] = c.size;
  out["kind"] = c.kind;
  out["cleanable"] = c.cleanable;
  return out;
}

}  // namespace

// Fills the object key by key, calling the converters for nested structs and lists.
Json zorv_status_to_json(const ZorvStatus& s) {
  Json out = Json::object();
  out["collectedAt"] = s.collectedAt;
  out["host"] = s.host;
  out["platform"] = s.platform;
  out["uptime"] = s.uptime;
  out["procs"] = s.procs;
  out["hardware"] = hardware_json(s.hardware);
  // The cast makes the score an unsigned number in the JSON whatever numeric type the field has.
  out["healthScore"] = static_cast<unsigned>(s.healthScore);
  out["healthLabel"] = s.healthLabel;
  out["healthMessage"] = s.healthMessage;
  out["healthScoreMsg"] = s.healthScoreMsg;
  out["cpu"] = cpu_json(s.cpu);
  out["gpu"] = list_json(s.gpu, gpu_json);
  out["memory"] = memory_json(s.memory);
  out["disks"] = list_json(s.disks, disk_json);
  out["trashSize"] = s.trashSize;
  out["trashApprox"] = s.trashApprox;
  out["diskIo"] = Json{{"readRate", s.diskIo.readRate}, {"writeRate", s.diskIo.writeRate}};
  out["network"] = list_json(s.network, interface_json);
  out["networkHistory"] = Json{{"rxHistory", number_list(s.networkHistory.rxHistory)},
                               {"txHistory", number_list(s.networkHistory.txHistory)}};
  out["proxy"] = Json{{"enabled", s.proxy.enabled}, {"type", s.proxy.type}, {"host", s.proxy.host}};
  out["batteries"] = list_json(s.batteries, battery_json);
  out["thermal"] = thermal_json(s.thermal);
  // The list is dereferenced only after the test. A present but empty list gives [] while an
  // absent one gives null, so a reader can tell the two apart.
  out["sensors"] = s.sensors ? list_json(*s.sensors, sensor_json) : Json(nullptr);
  out["bluetooth"] = list_json(s.bluetooth, bluetooth_json);
  out["topProcesses"] = list_json(s.topProcesses, process_json);
  out["processWatch"] = Json{{"enabled", s.processWatch.enabled},
                             {"cpuThreshold", s.processWatch.cpuThreshold},
                             {"window", s.processWatch.window}};
  out["processAlerts"] = list_json(s.processAlerts, alert_json);
  // These two percentages are copied from their own fields, not worked out from "disks" or
  // "memory" above.
  out["diskUsedPercent"] = s.diskUsedPercent;
  out["memoryUsedPercent"] = s.memoryUsedPercent;
  out["uptimeSeconds"] = s.uptimeSeconds;
  out["checks"] = list_json(s.checks, check_json);
  return out;
}

// insightCount is copied and not counted from entries, so whoever fills the struct has to keep the
// two in step.
Json space_analysis_to_json(const SpaceAnalysis& a) {
  Json out = Json::object();
  out["totalBytes"] = a.totalBytes;
  out["insightCount"] = a.insightCount;
  out["entries"] = list_json(a.entries, clue_json);
  return out;
}

// Nests the two results under "status" and "analyze"; a new part of the overview needs its own key
// here.
Json zorv_overview_to_json(const ZorvOverview& overview) {
  Json out = Json::object();
  out["status"] = zorv_status_to_json(overview.status);
  out["analyze"] = space_analysis_to_json(overview.analyze);
  return out;
}

}  // namespace pt
