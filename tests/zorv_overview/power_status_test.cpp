/*
 * Checks the readers of power, temperature and Bluetooth data against scripted replies and literal
 * report text. Battery figures join two sources: the JSON power report decides whether there is a
 * battery and supplies its numbers, and only then does pmset supply status and time left. Thermal
 * values are chosen among competing ioreg keys. Bluetooth devices come from a search through
 * nested JSON that filters names, removes repeats and stops at a limit.
 */
#include "zorv_overview/power_status.hpp"

#include <gtest/gtest.h>

#include "support/scripted_process_runner.hpp"

namespace pt {
namespace {

using test::cannot_start;
using test::exits;

// These argument lists are the keys for the scripted replies, so they must equal the commands the
// collectors run word for word.
const std::vector<std::string> kPower = {"system_profiler", "-json", "SPPowerDataType"};
const std::vector<std::string> kPmset = {"pmset", "-g", "batt"};
const std::vector<std::string> kIoreg = {"ioreg", "-r", "-c", "AppleSmartBattery"};
const std::vector<std::string> kBluetooth = {"system_profiler", "-json", "SPBluetoothDataType"};

TEST(BatteryStatus, FromPowerReportAndPmset) {
  test::OnlyScriptedRunner runner;
  runner.reply_to(kPower, exits(0, R"({"SPPowerDataType":[{}]})"))
      .reply_to(
          kPmset,
          exits(0,
                "Now drawing from 'Battery Power'\n"
                " -InternalBattery-0 (id=1234)\t85%; charging; 1:23 remaining present: true\n"));
  auto batteries = collect_batteries(runner);
  ASSERT_EQ(batteries.size(), 1u);
  // An empty report element still counts as a battery. Its percentage stays 0 because the 85% from
  // pmset is not used to fill it.
  EXPECT_EQ(batteries[0].percent, 0.0);
  EXPECT_EQ(batteries[0].health, "Unknown");
  EXPECT_EQ(batteries[0].cycleCount, 0);
  EXPECT_EQ(batteries[0].capacity, 0);
  EXPECT_EQ(batteries[0].status, "charging");
  EXPECT_EQ(batteries[0].timeLeft, "1:23");

  SortedJson laptop = SortedJson::parse(R"({
    "sppower_battery_charge_info": {"sppower_battery_state_of_charge": 77},
    "sppower_battery_health_info": {"sppower_battery_health": "Good",
      "sppower_battery_cycle_count": 312.9, "sppower_battery_health_maximum_capacity": "88%"}})");
  BatteryStatus b = battery_from_power_element(laptop, parse_pmset_battery_line("85%"));
  EXPECT_EQ(b.percent, 77.0);
  EXPECT_EQ(b.health, "Good");
  // The fraction is cut, not rounded to 313.
  EXPECT_EQ(b.cycleCount, 312);
  EXPECT_EQ(b.capacity, 88);
  EXPECT_EQ(b.status, "");  // only the percentage on the line
  EXPECT_EQ(b.timeLeft, "");
}

TEST(BatteryStatus, NoBatteryEntryMeansNoPmset) {
  for (const char* report : {R"({"SPPowerDataType":[]})", R"({"SPPowerDataType":{}})", "[]"}) {
    test::OnlyScriptedRunner runner;
    runner.reply_to(kPower, exits(0, report)).reply_to(kPmset, exits(0, "85%; charging; 1:23"));
    // A reply for pmset is ready, so the zero count below shows that it was not asked for any of
    // these report shapes.
    EXPECT_TRUE(collect_batteries(runner).empty()) << report;
    EXPECT_EQ(runner.lines_of("pmset").size(), 0u) << report;
  }
  test::OnlyScriptedRunner none;
  EXPECT_TRUE(collect_batteries(none).empty());
}

TEST(ThermalStatus, FromIoregText) {
  // -1500 mA printed as its unsigned 64-bit form.
  ThermalStatus t = thermal_from_ioreg(
      "  \"Voltage\" = 12000\n  \"VoltageX\" = 99\n"
      "  \"InstantAmperage\" = 18446744073709550116\n  \"Amperage\" = 5\n"
      "  \"Temperature\" = 3050\n");
  // 12000 mV x -1500 mA / 10^6 = -18 W. InstantAmperage is taken over the Amperage of 5, and
  // VoltageX must not be mistaken for Voltage.
  EXPECT_EQ(t.batteryPower, -18.0);
  // The raw temperature is in hundredths of a degree.
  EXPECT_EQ(t.batteryTemp, 30.5);
  EXPECT_EQ(t.systemPower, 0.0);
  EXPECT_EQ(t.adapterPower, 0.0);
  EXPECT_EQ(t.cpuTemp, 0.0);
  EXPECT_EQ(t.fanCount, 0);

  ThermalStatus telemetry = thermal_from_ioreg(
      "  \"Voltage\" = 12000\n  \"Amperage\" = 1000\n"
      "  \"PowerTelemetryData\" = {\"SystemPowerIn\"=5230,\"BatteryPower\"=4100}\n"
      "  \"AdapterDetails\" = {\"Watts\"=30}\n"
      "  \"AppleRawAdapterDetails\" = ({\"Watts\"=96})\n");
  // Telemetry is in milliwatts, and its battery power replaces the 12 W that voltage and current
  // would give. The raw adapter entry, 96, wins over AdapterDetails, 30.
  EXPECT_EQ(telemetry.systemPower, 5.23);
  EXPECT_EQ(telemetry.batteryPower, 4.1);
  EXPECT_EQ(telemetry.adapterPower, 96.0);

  ThermalStatus out_details = thermal_from_ioreg(
      "  \"Voltage\" = 12000\n  \"Amperage\" = 1000\n  \"PowerOutDetails\" = {\"Watts\"=1500}\n"
      "  \"AdapterDetails\" = {\"Watts\"=30}\n");
  // PowerOutDetails counts in hundredths of a watt, so 1500 is 15 W, while the adapter's 30 is
  // already in watts.
  EXPECT_EQ(out_details.systemPower, 15.0);
  EXPECT_EQ(out_details.adapterPower, 30.0);
  EXPECT_EQ(out_details.batteryPower, 12.0);  // V x A / 10^6 with the plain current

  test::OnlyScriptedRunner none;
  ThermalStatus zeros = collect_thermal(none);
  EXPECT_EQ(zeros.batteryPower, 0.0);
  EXPECT_EQ(zeros.batteryTemp, 0.0);
}

TEST(BluetoothDevices, ConnectedListFirstAndNamesOnce) {
  test::OnlyScriptedRunner runner;
  runner.reply_to(kBluetooth, exits(0, R"({"SPBluetoothDataType":[{
      "controller_properties": {"controller_chipset": "BCM_4387", "device_x": 1},
      "device_connected": [
        {"Magic Keyboard": {"device_batteryLevelMain": "78%", "device_minorType": "Keyboard"}}],
      "device_not_connected": [
        {"Magic Keyboard": {"device_minorType": "Keyboard"}},
        {"AirPods Pro": {"device_batteryLevel": {"left": "50%"}, "device_minorType": "Headphones"}}]
    }]})"));
  auto devices = collect_bluetooth(runner);
  // The controller's own properties yield no device, although they hold a key starting with
  // device_.
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_EQ(devices[0].name, "Magic Keyboard");
  // The keyboard is in both lists. The connected entry comes first and the later one with the same
  // name is dropped, so it stays connected.
  EXPECT_TRUE(devices[0].connected);
  EXPECT_EQ(devices[0].battery, "78%");
  EXPECT_EQ(devices[1].name, "AirPods Pro");
  EXPECT_FALSE(devices[1].connected);
  EXPECT_EQ(devices[1].battery, "");  // its first battery field is an object
}

TEST(BluetoothDevices, FlagsNamesAndTheLimit) {
  SortedJson report = SortedJson::parse(R"([
    {"_name": "Trackpad", "device_isconnected": "attrib_Yes"},
    {"_name": "Mouse", "device_connected": true},
    {"_name": "Pen", "device_isConnected": "no"},
    {"_name": "Bluetooth Controller"},
    {"_name": "My BLUETOOTH thing"},
    {"_name": "device_title"},
    {"_name": "   "},
    {"Chipset Box": {"device_address": "x"}},
    {"Speaker": {"device_address": "x", "battery_level": 40}},
    {"Plain": {"address": "x"}}])");
  auto devices = bluetooth_devices_from_report(report);
  // Names that mention Bluetooth in upper or lower case, the chipset box, the field name
  // device_title and the blank name are dropped. Plain has no field that marks it as a device,
  // while Speaker has.
  ASSERT_EQ(devices.size(), 4u);
  EXPECT_EQ(devices[0].name, "Trackpad");
  EXPECT_TRUE(devices[0].connected);
  EXPECT_EQ(devices[1].name, "Mouse");
  EXPECT_TRUE(devices[1].connected);
  EXPECT_EQ(devices[2].name, "Pen");
  EXPECT_FALSE(devices[2].connected);
  EXPECT_EQ(devices[3].name, "Speaker");
  EXPECT_EQ(devices[3].battery, "40");

  SortedJson many = SortedJson::array();
  for (int i = 0; i < 10; ++i) many.push_back({{"_name", "Device " + std::to_string(i)}});
  auto kept = bluetooth_devices_from_report(many);
  // Ten devices are cut to the first eight in report order.
  ASSERT_EQ(kept.size(), 8u);
  EXPECT_EQ(kept.back().name, "Device 7");

  test::OnlyScriptedRunner none;
  EXPECT_TRUE(collect_bluetooth(none).empty());
}

}  // namespace
}  // namespace pt
