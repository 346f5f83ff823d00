#pragma once
// Network interfaces with their traffic rates, and the proxy setting, for the status
// overview: ifconfig, networksetup, two netstat samples a quarter second apart, scutil.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "platform/process_runner.hpp"
#include "zorv_overview/zorv_status.hpp"

namespace pt {

struct InterfaceRecord {
  std::string name;
  std::string ip;
  bool active = false;
  bool hasEther = false;
};

// Interface name -> (bytes received, bytes sent).
using CounterSample = std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>;

bool is_virtual_interface(std::string_view name);
std::vector<InterfaceRecord> parse_ifconfig(std::string_view text);
// Devices of "networksetup -listallhardwareports" that are wired: not Wi-Fi, not a
// bridge, not virtual.
std::vector<std::string> parse_wired_ports(std::string_view text);
// Active records, then wired devices, else the records with a hardware address; at most 3.
std::vector<std::string> choose_interfaces(const std::vector<InterfaceRecord>& records,
                                           const std::vector<std::string>& wired);
CounterSample parse_netstat_counters(std::string_view text);
// Rates in MiB/s over `seconds` (at least 0.001), the last record's address.
std::vector<NetworkInterfaceStatus> interface_rates(const std::vector<std::string>& names,
                                                    const std::vector<InterfaceRecord>& records,
                                                    const CounterSample& first,
                                                    const CounterSample& second, double seconds);
NetworkHistory network_history_of(const std::vector<NetworkInterfaceStatus>& network);
ProxyStatus proxy_from_scutil(std::string_view text);

CounterSample sample_interface_counters(ProcessRunner& runner);
// The interfaces chosen and measured; the history follows from them.
std::vector<NetworkInterfaceStatus> collect_network(ProcessRunner& runner, const Clock& clock);
ProxyStatus collect_proxy(ProcessRunner& runner);

}  // namespace pt
