/*
 * Builds the battery, thermal and Bluetooth parts of the status overview from system_profiler,
 * pmset and ioreg. The collect functions run the tools and pass their output to parsers that run
 * nothing themselves. Battery data merges two sources, thermal data tries a preferred ioreg field
 * before a substitute, and Bluetooth data comes from a recursive search, since devices sit at
 * varying depths of the report. That search shares one device list and one set of names through
 * all its levels, so the first sighting of a name decides its entry.
 */
#include "zorv_overview/power_status.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include "util/text.hpp"
#include "util/unsigned_text.hpp"
#include "zorv_overview/status_probes.hpp"

namespace pt {
namespace {

constexpr std::size_t kMaxBluetoothDevices = 8;

// Truncation toward zero, saturating at the ends; not a number gives 0.
std::int64_t truncate_to_i64(double value) {
  if (std::isnan(value)) return 0;
  // As a double this literal is 2^63, one more than the largest result, so equality has to
  // saturate too; casting it would be undefined.
  if (value >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (value <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(value);
}

// Gives a null value for a missing key or a non-object, so that lookups can be chained without
// checks. The result may refer into object, which must therefore outlive it.
const SortedJson& field_or_empty(const SortedJson& object, const char* key) {
  static const SortedJson kEmpty;
  if (!object.is_object()) return kEmpty;
  auto it = object.find(key);
  return it == object.end() ? kEmpty : *it;
}

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// Visits a value depth first and adds devices in two shapes: an object with its own "_name", and a
// key whose object holds "device_" fields, where the key is the name. For example,
// {"device_connected": [{"Mouse": {"device_address": ...}}]} passes through the list with the
// connected flag set, then adds Mouse as connected.
void walk(const SortedJson& value, std::vector<BluetoothDevice>& devices,
          std::set<std::string>& names, bool in_connected_list) {
  if (value.is_array()) {
    for (const auto& element : value) walk(element, devices, names, in_connected_list);
    return;
  }
  if (!value.is_object()) return;
  if (auto name = json_field_display_text(value, "_name"); name && is_bluetooth_device_name(*name))
    add_bluetooth_device(*name, value, devices, names, in_connected_list);
  // SortedJson keeps object keys in ascending byte order.
  for (const auto& [key, entry] : value.items()) {
    // Keys with these prefixes are fields of the report, not device names. They are only passed
    // over here; the second loop still descends into them.
    if ((key.size() > 6 && starts_with(key, "device_")) ||
        (key.size() > 10 && starts_with(key, "controller_")) || !entry.is_object())
      continue;
    for (const auto& [inner, unused] : entry.items()) {
      (void)unused;
      if (inner.size() >= 7 && starts_with(inner, "device_")) {
        if (is_bluetooth_device_name(key))
          add_bluetooth_device(key, entry, devices, names, in_connected_list);
        // One "device_" field is enough to tell that the entry describes a device.
        break;
      }
    }
  }
  // Descends only after this level's devices are added, so they win over the same name found
  // deeper. Other keys inherit the flag, which is how it reaches devices nested inside a list.
  for (const auto& [key, entry] : value.items()) {
    // Current reports list connected devices under "device_connected" with no flag of
    // their own; everything inside that list is connected.
    bool connected = key == "device_connected"       ? true
                     : key == "device_not_connected" ? false
                                                     : in_connected_list;
    walk(entry, devices, names, connected);
  }
}

}  // namespace

PmsetBatteryLine parse_pmset_battery_line(std::string_view text) {
  PmsetBatteryLine result;
  for (auto line : text_lines(text)) {
    // The battery line is the first one with a percent sign: "85%; discharging; 3:42 remaining"
    // gives status "discharging" and time left "3:42".
    if (line.find('%') == std::string_view::npos) continue;
    std::vector<std::string> pieces;
    std::size_t start = 0;
    while (true) {
      auto semi = line.find(';', start);
      // With no semicolon left, the length is still huge after the subtraction, and substr cuts it
      // to the end of the line.
      pieces.push_back(trim_white_space(line.substr(start, semi - start)));
      if (semi == std::string_view::npos) break;
      start = semi + 1;
    }
    if (pieces.size() > 1) result.status = pieces[1];
    if (pieces.size() > 2) {
      auto words = text_words(pieces[2]);
      if (!words.empty()) result.time_left = std::string(words[0]);
    }
    break;
  }
  return result;
}

BatteryStatus battery_from_power_element(const SortedJson& element, const PmsetBatteryLine& pmset) {
  const SortedJson& charge = field_or_empty(element, "sppower_battery_charge_info");
  const SortedJson& health = field_or_empty(element, "sppower_battery_health_info");
  BatteryStatus b;
  b.percent = json_field_number(charge, "sppower_battery_state_of_charge").value_or(0.0);
  // State and remaining time come from pmset, the other figures from the report. Either source can
  // be empty without affecting the other's fields.
  b.status = pmset.status;
  b.timeLeft = pmset.time_left;
  b.health = json_field_display_text(health, "sppower_battery_health").value_or("Unknown");
  if (auto n = json_field_number(health, "sppower_battery_cycle_count"))
    b.cycleCount = truncate_to_i64(*n);
  if (auto n = json_field_number(health, "sppower_battery_health_maximum_capacity"))
    b.capacity = truncate_to_i64(*n);
  return b;
}

// Reads a current that may be negative. The text 18446744073709550616 is 2^64 - 1000 and comes
// back as -1000; as a double it would already have lost the last digits. Smaller or non-integer
// text goes through first_number_run unchanged in sign.
std::optional<double> ioreg_current(std::string_view text, std::string_view key) {
  auto run = ioreg_number_text(text, key);
  if (!run) return std::nullopt;
  // Negative currents are printed as their unsigned 64-bit form: convert on the whole
  // number, before a float could round it.
  if (auto whole = parse_unsigned_decimal(*run); whole && *whole > 9000000000000000000ull)
    return static_cast<double>(static_cast<std::int64_t>(*whole));
  return first_number_run(*run);
}

ThermalStatus thermal_from_ioreg(std::string_view text) {
  ThermalStatus t;
  double volts = ioreg_number(text, "Voltage").value_or(0.0);
  // Amperage is used only when InstantAmperage is missing; a reading of 0 counts as present.
  double amps = ioreg_current(text, "InstantAmperage")
                    .or_else([&] { return ioreg_current(text, "Amperage"); })
                    .value_or(0.0);
  t.batteryTemp =
      ioreg_number(text, "Temperature").transform([](double v) { return v / 100; }).value_or(0.0);
  // Each source has its own scale, so the divisor belongs to the field: SystemPowerIn 25000
  // becomes 25, while Watts from PowerOutDetails is divided by 100.
  if (auto w = ioreg_nested_number(text, "PowerTelemetryData", "SystemPowerIn")) {
    t.systemPower = *w / 1000;
  } else if (auto w2 = ioreg_nested_number(text, "PowerOutDetails", "Watts")) {
    t.systemPower = *w2 / 100;
  }
  if (auto w = ioreg_nested_number(text, "AppleRawAdapterDetails", "Watts")) {
    t.adapterPower = *w;
  } else if (auto w2 = ioreg_nested_number(text, "AdapterDetails", "Watts")) {
    t.adapterPower = *w2;
  }
  if (auto w = ioreg_nested_number(text, "PowerTelemetryData", "BatteryPower")) {
    t.batteryPower = *w / 1000;
  } else {
    // Millivolts times milliamperes, divided by a million, gives watts: 12000 and -1500 make -18.
    // The sign of the current carries over.
    t.batteryPower = volts * amps / 1000000;
  }
  return t;
}

bool is_bluetooth_device_name(std::string_view name) {
  std::string trimmed = trim_white_space(name);
  if (trimmed.empty()) return false;
  std::string lower = ascii_lower(name);
  // Rejects names of the adapter itself, wherever the word stands and in whatever letter case.
  for (const char* word : {"bluetooth", "controller", "chipset"})
    if (lower.find(word) != std::string::npos) return false;
  if (lower.size() >= 7 && starts_with(lower, "device_")) return false;
  return true;
}

void add_bluetooth_device(const std::string& name, const SortedJson& properties,
                          std::vector<BluetoothDevice>& devices, std::set<std::string>& names,
                          bool listed_as_connected) {
  // A repeated name is dropped whole, so a later copy cannot update the connection state or
  // battery of the first.
  if (!names.insert(name).second) return;
  BluetoothDevice d;
  d.name = name;
  std::optional<std::string> flag;
  // The first key present decides, even if its value means not connected. Being inside a connected
  // list overrides it below.
  for (const char* key : {"device_isconnected", "device_connected", "device_isConnected"}) {
    flag = json_field_display_text(properties, key);
    if (flag) break;
  }
  std::string lower = ascii_lower(flag.value_or(""));
  d.connected = listed_as_connected || lower == "connected" || lower == "true" || lower == "yes" ||
                lower == "attrib_yes";
  if (properties.is_object()) {
    for (const auto& [key, value] : properties.items()) {
      // Takes the first battery field in key order and stops, even if it has no text:
      // "device_batteryLevelCase" comes before "device_batteryLevelLeft".
      if (ascii_lower(key).find("battery") == std::string::npos) continue;
      d.battery = json_field_display_text(properties, key).value_or("");
      break;
    }
  }
  devices.push_back(std::move(d));
}

void walk_bluetooth_json(const SortedJson& value, std::vector<BluetoothDevice>& devices,
                         std::set<std::string>& names) {
  walk(value, devices, names, false);
}

std::vector<BluetoothDevice> bluetooth_devices_from_report(const SortedJson& report) {
  std::vector<BluetoothDevice> devices;
  std::set<std::string> names;
  walk_bluetooth_json(report, devices, names);
  // Cut after the walk, in the order found. Within one object "device_connected" sorts before
  // "device_not_connected", so connected devices there are kept first.
  if (devices.size() > kMaxBluetoothDevices) devices.resize(kMaxBluetoothDevices);
  return devices;
}

std::vector<BatteryStatus> collect_batteries(ProcessRunner& runner) {
  auto report = system_profiler_json(runner, {"-json", "SPPowerDataType"});
  if (!report) return {};
  const SortedJson& entries = field_or_empty(*report, "SPPowerDataType");
  if (!entries.is_array() || entries.empty()) return {};
  // Run only once the report has an entry, so a missing or empty report costs no second process.
  // Only the first entry is used, so the list has at most one battery.
  auto pmset = run_program_output(runner, "pmset", {"-g", "batt"});
  return {
      battery_from_power_element(entries.front(), parse_pmset_battery_line(pmset.value_or("")))};
}

ThermalStatus collect_thermal(ProcessRunner& runner) {
  // A failed run is parsed as empty text rather than reported as an error.
  return thermal_from_ioreg(
      run_program_output(runner, "ioreg", {"-r", "-c", "AppleSmartBattery"}).value_or(""));
}

std::vector<BluetoothDevice> collect_bluetooth(ProcessRunner& runner) {
  auto report = system_profiler_json(runner, {"-json", "SPBluetoothDataType"});
  if (!report) return {};
  return bluetooth_devices_from_report(*report);
}

}  // namespace pt
