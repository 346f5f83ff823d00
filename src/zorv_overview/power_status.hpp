#pragma once
// Battery, power and Bluetooth figures of the status overview, read from the power
// and Bluetooth reports of system_profiler, the battery line of pmset and ioreg's
// smart-battery text.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/process_runner.hpp"
#include "util/json.hpp"
#include "zorv_overview/zorv_status.hpp"

namespace pt {

// status and timeLeft from the first line of "pmset -g batt" that holds a "%".
struct PmsetBatteryLine {
  std::string status;
  std::string time_left;
};
PmsetBatteryLine parse_pmset_battery_line(std::string_view text);

// The battery record from the first element of the SPPowerDataType array, with the
// pmset line's status and time left.
BatteryStatus battery_from_power_element(const SortedJson& element, const PmsetBatteryLine& pmset);

// The thermal record from "ioreg -r -c AppleSmartBattery" text (empty text: zeros).
ThermalStatus thermal_from_ioreg(std::string_view text);
// A current reading: a value above 9e18 is a negative number printed unsigned.
std::optional<double> ioreg_current(std::string_view text, std::string_view key);

bool is_bluetooth_device_name(std::string_view name);
void add_bluetooth_device(const std::string& name, const SortedJson& properties,
                          std::vector<BluetoothDevice>& devices, std::set<std::string>& names,
                          bool listed_as_connected = false);
void walk_bluetooth_json(const SortedJson& value, std::vector<BluetoothDevice>& devices,
                         std::set<std::string>& names);
// The first 8 devices of the whole report.
std::vector<BluetoothDevice> bluetooth_devices_from_report(const SortedJson& report);

// Steps of the collection: batteries (system_profiler, then pmset only with a battery
// entry), thermal (ioreg), Bluetooth (system_profiler).
std::vector<BatteryStatus> collect_batteries(ProcessRunner& runner);
ThermalStatus collect_thermal(ProcessRunner& runner);
std::vector<BluetoothDevice> collect_bluetooth(ProcessRunner& runner);

}  // namespace pt
