/*
 * Finds up to three network interfaces worth showing, measures their traffic and reads the proxy
 * setting, all from the text output of system tools. collect_network joins ifconfig records with
 * the wired ports, picks names, then takes two counter samples around a pause and turns the
 * differences into rates. The interface name is the key between all these sources, so each parser
 * has to yield it in the same bare form, such as en0. The parsers take plain text and run nothing;
 * failed commands reach them as empty text or leave an empty sample.
 */
#include "zorv_overview/network_status.hpp"

#include <algorithm>
#include <chrono>

#include "util/text.hpp"
#include "util/unsigned_text.hpp"
#include "zorv_overview/status_probes.hpp"

namespace pt {
namespace {

constexpr std::size_t kMaxInterfaces = 3;
constexpr auto kSamplePause = std::chrono::milliseconds(250);

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

}  // namespace

bool is_virtual_interface(std::string_view name) {
  if (name == "lo0") return true;
  // Matches by prefix, so utun3 and bridge0 are virtual whatever their number, while en0 is not.
  for (const char* prefix : {"awdl", "llw", "utun", "gif", "stf", "anpi", "bridge", "ap"})
    if (name.starts_with(prefix)) return true;
  return false;
}

std::vector<InterfaceRecord> parse_ifconfig(std::string_view text) {
  std::vector<InterfaceRecord> records;
  InterfaceRecord current;
  for (auto line : text_lines(text)) {
    // An unindented line such as "en0: flags=..." opens a new record and stores the one before it.
    // Lines ahead of the first such line touch only a nameless record, which is never stored.
    if (!line.empty() && line[0] != '\t' && line.find(": flags=") != std::string_view::npos) {
      if (!current.name.empty()) records.push_back(current);
      current = InterfaceRecord{std::string(line.substr(0, line.find(':'))), "", false, false};
      continue;
    }
    std::string t = trim_white_space(line);
    if (t.starts_with("ether ")) {
      current.hasEther = true;
    } else if (t.find("status: active") != std::string::npos) {
      // "status: inactive" does not contain this text, so it leaves the flag false.
      current.active = true;
    } else if (t.starts_with("inet ")) {
      // The blank after "inet" keeps inet6 lines out. A later inet line overwrites the address, so
      // the last one stays.
      auto words = text_words(std::string_view(t).substr(5));
      current.ip = words.empty() ? std::string() : std::string(words[0]);
    }
  }
  // No further header follows the last interface, so it has to be stored here.
  if (!current.name.empty()) records.push_back(current);
  return records;
}

std::vector<std::string> parse_wired_ports(std::string_view text) {
  std::vector<std::string> wired;
  std::string port;
  for (auto raw : text_lines(text)) {
    std::string line = trim_white_space(raw);
    if (line.size() >= 14 && line.starts_with("Hardware Port:")) {
      // Kept until the Device line that follows it: "Hardware Port: Ethernet" and then "Device:
      // en5" yields en5, while a port named Wi-Fi rejects its device.
      port = trim_white_space(std::string_view(line).substr(14));
    } else if (line.size() >= 7 && line.starts_with("Device:")) {
      std::string device = trim_white_space(std::string_view(line).substr(7));
      std::string lower = ascii_lower(port);
      bool wireless_or_bridge = lower.find("wi-fi") != std::string::npos ||
                                lower.find("wifi") != std::string::npos ||
                                lower.find("bridge") != std::string::npos;
      if (!device.empty() && !wireless_or_bridge && !is_virtual_interface(device))
        wired.push_back(device);
    }
  }
  return wired;
}

std::vector<std::string> choose_interfaces(const std::vector<InterfaceRecord>& records,
                                           const std::vector<std::string>& wired) {
  std::vector<std::string> names;
  for (const auto& r : records)
    if (r.active && !is_virtual_interface(r.name)) names.push_back(r.name);
  // A wired port is listed even without an active status, but after the active ones, so the cut to
  // three below drops it first. The check keeps an active wired port from appearing twice.
  for (const auto& w : wired)
    if (!contains(names, w)) names.push_back(w);
  if (names.empty()) {
    for (const auto& r : records)
      if (r.hasEther && !is_virtual_interface(r.name)) names.push_back(r.name);
  }
  if (names.size() > kMaxInterfaces) names.resize(kMaxInterfaces);
  return names;
}

CounterSample parse_netstat_counters(std::string_view text) {
  CounterSample sample;
  auto lines = text_lines(text);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    auto words = text_words(lines[i]);
    // netstat prints several rows for an interface, one for each of its addresses; only the link
    // row is taken. The size check makes words 6 and 9, the byte counts, valid to read.
    if (words.size() < 10 || !words[2].starts_with("<Link#")) continue;
    // netstat marks an interface that is down with a trailing asterisk; "en5*" must become "en5"
    // to match the ifconfig name.
    std::string_view name = words[0];
    while (!name.empty() && name.back() == '*') name.remove_suffix(1);
    auto received = parse_unsigned_decimal(words[6]);
    auto sent = parse_unsigned_decimal(words[9]);
    if (!received || !sent) continue;
    sample[std::string(name)] = {*received, *sent};
  }
  return sample;
}

std::vector<NetworkInterfaceStatus> interface_rates(const std::vector<std::string>& names,
                                                    const std::vector<InterfaceRecord>& records,
                                                    const CounterSample& first,
                                                    const CounterSample& second, double seconds) {
  // The floor keeps a zero or tiny interval from dividing by zero or inflating the rate without
  // limit.
  double divisor = seconds > 0.001 ? seconds : 0.001;
  // A counter that went backwards, as after a reset, gives 0 instead of a huge unsigned
  // difference. A growth of 1048576 bytes over 0.25 seconds gives 4.0.
  auto rate = [divisor](std::uint64_t before, std::uint64_t after) {
    return after > before ? static_cast<double>(after - before) / divisor / 1048576.0 : 0.0;
  };
  std::vector<NetworkInterfaceStatus> out;
  for (const auto& name : names) {
    NetworkInterfaceStatus n;
    n.name = name;
    auto a = first.find(name);
    auto b = second.find(name);
    // An interface missing from either sample is still listed, with its rates left at their
    // defaults.
    if (a != first.end() && b != second.end()) {
      n.rxRateMbs = rate(a->second.first, b->second.first);
      n.txRateMbs = rate(a->second.second, b->second.second);
    }
    for (const auto& r : records)
      if (r.name == name) n.ip = r.ip;
    out.push_back(std::move(n));
  }
  return out;
}

NetworkHistory network_history_of(const std::vector<NetworkInterfaceStatus>& network) {
  NetworkHistory h;
  for (const auto& n : network) {
    // One value per interface in the order of network, not a series over time.
    h.rxHistory.push_back(n.rxRateMbs);
    h.txHistory.push_back(n.txRateMbs);
  }
  return h;
}

ProxyStatus proxy_from_scutil(std::string_view text) {
  struct Kind {
    const char* flag;
    const char* type;
    const char* host;
    const char* port;
  };
  static constexpr Kind kKinds[] = {{"SOCKSEnable", "SOCKS", "SOCKSProxy", "SOCKSPort"},
                                    {"HTTPSEnable", "HTTPS", "HTTPSProxy", "HTTPSPort"},
                                    {"HTTPEnable", "HTTP", "HTTPProxy", "HTTPPort"}};
  // The order is the precedence: with both SOCKS and HTTP enabled, SOCKS is returned and HTTP is
  // not looked at.
  for (const Kind& k : kKinds) {
    if (!scutil_flag_enabled(text, k.flag)) continue;
    ProxyStatus p;
    p.enabled = true;
    p.type = k.type;
    p.host = colon_field_value(text, k.host).value_or("");
    auto port = colon_field_value(text, k.port);
    // Host "proxy" with port 1080 becomes "proxy:1080"; without a port the host stands alone.
    if (port && !port->empty()) p.host += ":" + *port;
    return p;
  }
  return ProxyStatus{};
}

CounterSample sample_interface_counters(ProcessRunner& runner) {
  auto out = run_program_output(runner, "netstat", {"-ibn"});
  return out ? parse_netstat_counters(*out) : CounterSample{};
}

std::vector<NetworkInterfaceStatus> collect_network(ProcessRunner& runner, const Clock& clock) {
  auto records = parse_ifconfig(run_program_output(runner, "ifconfig", {}).value_or(""));
  auto wired = parse_wired_ports(
      run_program_output(runner, "networksetup", {"-listallhardwareports"}).value_or(""));
  auto names = choose_interfaces(records, wired);
  // Nothing to measure (always so off macOS): no samples and no pause.
  if (names.empty()) return {};
  CounterSample first = sample_interface_counters(runner);
  // Started after the first netstat has finished and read before the second begins. The elapsed
  // time is measured because a sleep can last longer than asked, and dividing by a fixed 0.25
  // would then overstate the rates.
  auto start = clock.steady_now();
  clock.sleep_for(kSamplePause);
  double seconds = std::chrono::duration<double>(clock.steady_now() - start).count();
  CounterSample second = sample_interface_counters(runner);
  return interface_rates(names, records, first, second, seconds);
}

ProxyStatus collect_proxy(ProcessRunner& runner) {
  return proxy_from_scutil(run_program_output(runner, "scutil", {"--proxy"}).value_or(""));
}

}  // namespace pt
