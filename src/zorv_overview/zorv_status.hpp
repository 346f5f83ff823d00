/*
 * Holds the plain records that carry a machine snapshot and a disk-space analysis from the
 * collectors to the JSON writer. They have no methods and check nothing, so whoever fills them
 * must keep related fields in step. ZorvStatus gathers the smaller records, and ZorvOverview pairs
 * it with the space analysis. A failed probe leaves the defaults in place, so a zero or an empty
 * string may mean that nothing was read.
 */
#pragma once
// The status overview: one snapshot of the machine (ZorvStatus) and the hidden-space
// analysis (SpaceAnalysis). Fields are in their JSON key order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pt {

struct HardwareInfo {
  std::string model;
  std::string cpuModel;
  std::string totalRam;  // "16.0 GB"
  std::string diskSize;
  std::string osVersion;  // "macOS 14.5"
  std::string refreshRate;
};

struct CpuStatus {
  double usage = 0.0;
  std::vector<double> perCore;
  bool perCoreEstimated = false;
  double load1 = 0.0;
  double load5 = 0.0;
  double load15 = 0.0;
  std::uint64_t coreCount = 0;
  std::uint64_t logicalCpu = 0;
  std::uint64_t pCoreCount = 0;
  std::uint64_t eCoreCount = 0;
};

// Usage starts at -1 so that 0 can still mean idle; test for a negative value before calculating
// with it.
struct GpuStatus {
  std::string name;
  double usage = -1.0;  // not measured
  double memoryUsed = 0.0;
  double memoryTotal = 0.0;  // GiB
  std::uint64_t coreCount = 0;
  std::string note;
};

struct MemoryStatus {
  std::uint64_t used = 0;
  std::uint64_t total = 0;
  double usedPercent = 0.0;
  std::uint64_t swapUsed = 0;
  std::uint64_t swapTotal = 0;
  std::uint64_t cached = 0;
  std::string pressure;
};

struct DiskStatus {
  std::string mount;
  std::string device;
  std::uint64_t used = 0;
  std::uint64_t total = 0;
  double usedPercent = 0.0;
  std::string fstype;
  bool external = false;
};

struct DiskIoStatus {
  double readRate = 0.0;
  double writeRate = 0.0;
};

struct NetworkInterfaceStatus {
  std::string name;
  double rxRateMbs = 0.0;
  double txRateMbs = 0.0;
  std::string ip;
};

// The collector derives both lists from the interface list of the same snapshot, not from earlier
// ones.
struct NetworkHistory {
  std::vector<double> rxHistory;
  std::vector<double> txHistory;
};

struct ProxyStatus {
  bool enabled = false;
  std::string type;
  std::string host;
};

// Merges two sources: status and timeLeft come from pmset, the other fields from the
// system_profiler element.
struct BatteryStatus {
  double percent = 0.0;
  std::string status;
  std::string timeLeft;
  std::string health;
  std::int64_t cycleCount = 0;
  std::int64_t capacity = 0;
};

struct ThermalStatus {
  double cpuTemp = 0.0;
  double gpuTemp = 0.0;
  double batteryTemp = 0.0;
  std::int64_t fanSpeed = 0;
  std::int64_t fanCount = 0;
  double systemPower = 0.0;
  double adapterPower = 0.0;
  double batteryPower = 0.0;
};

struct SensorReading {
  std::string label;
  double value = 0.0;
  std::string unit;
  std::string note;
};

struct BluetoothDevice {
  std::string name;
  bool connected = false;
  std::string battery;
};

// The ids are signed 32-bit; a ps line whose id does not fit is dropped by parse_ps_line.
struct ProcessStatus {
  std::int32_t pid = 0;
  std::int32_t ppid = 0;
  std::string name;
  std::string command;
  double cpu = 0.0;
  double memory = 0.0;
};

// Unlike most records here, its defaults are not empty: an untouched snapshot carries an enabled
// watch.
struct ProcessWatch {
  bool enabled = true;
  double cpuThreshold = 100.0;
  std::string window = "5m0s";
};

// Copies the process fields by value, so an alert does not depend on its process being among
// topProcesses.
struct ProcessAlert {
  std::int32_t pid = 0;
  std::string name;
  std::string command;
  double cpu = 0.0;
  double threshold = 0.0;
  std::string window;
  std::string triggeredAt;
  std::string status;
};

struct HealthCheck {
  std::string id;
  std::string label;
  std::string value;
  std::string severity;  // "ok", "warn", "danger"
};

// Some values are stored twice: uptime is the text of uptimeSeconds, and memoryUsedPercent repeats
// memory.usedPercent. Change them together.
struct ZorvStatus {
  std::string collectedAt;
  std::string host;
  std::string platform;
  std::string uptime;
  std::uint64_t procs = 0;
  HardwareInfo hardware;
  // Convert to a wider integer before streaming, since an 8-bit value prints as a character.
  std::uint8_t healthScore = 0;
  std::string healthLabel;
  std::string healthMessage;
  std::string healthScoreMsg;
  CpuStatus cpu;
  std::vector<GpuStatus> gpu;
  MemoryStatus memory;
  std::vector<DiskStatus> disks;
  std::uint64_t trashSize = 0;
  bool trashApprox = false;
  DiskIoStatus diskIo;
  std::vector<NetworkInterfaceStatus> network;
  NetworkHistory networkHistory;
  ProxyStatus proxy;
  std::vector<BatteryStatus> batteries;
  ThermalStatus thermal;
  // None and an empty list are distinct here, a difference the other lists cannot express.
  std::optional<std::vector<SensorReading>> sensors;
  std::vector<BluetoothDevice> bluetooth;
  std::vector<ProcessStatus> topProcesses;
  ProcessWatch processWatch;
  std::vector<ProcessAlert> processAlerts;
  double diskUsedPercent = 0.0;
  double memoryUsedPercent = 0.0;
  // Also 0 when neither the boot time nor the reader's uptime was usable.
  std::uint64_t uptimeSeconds = 0;
  std::vector<HealthCheck> checks;
};

struct SpaceClue {
  std::string id;
  std::string name;
  // File functions do not expand "~", so this text cannot be used to open the item.
  std::string path;  // display form, "~/Library/Logs"
  std::uint64_t size = 0;
  std::string kind;  // "backup", "downloads", "logs", "cache", "developer"
  bool cleanable = false;
};

// The totals are stored, not computed, and do not follow later changes to entries.
struct SpaceAnalysis {
  std::uint64_t totalBytes = 0;
  std::uint64_t insightCount = 0;
  std::vector<SpaceClue> entries;
};

struct ZorvOverview {
  ZorvStatus status;
  SpaceAnalysis analyze;
};

}  // namespace pt
