/*
 * Follows network figures from command text to rates. Interfaces come from ifconfig and wired
 * ports from networksetup; two netstat samples around a pause on the clock then give the byte
 * differences that become speeds. Proxy settings are parsed separately from scutil text. Scripted
 * replies and a fake clock make the elapsed time, and so the rates, exact.
 */
#include "zorv_overview/network_status.hpp"

#include <gtest/gtest.h>

#include "support/fake_clock.hpp"
#include "support/scripted_process_runner.hpp"

namespace pt {
namespace {

using test::cannot_start;
using test::exits;

// Each block shows one reason to keep or drop an interface: lo0 and awdl0 are virtual, en0 is
// active with an IPv4 address, and en5 is inactive but wired.
const char* kIfconfig =
    "lo0: flags=8049<UP,LOOPBACK,RUNNING,MULTICAST> mtu 16384\n"
    "\tinet 127.0.0.1 netmask 0xff000000\n"
    "en0: flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500\n"
    "\tether a4:83:e7:00:00:01\n"
    "\tinet6 fe80::1%en0 prefixlen 64 scopeid 0x6\n"
    "\tinet 10.0.0.5 netmask 0xffffff00 broadcast 10.0.0.255\n"
    "\tstatus: active\n"
    "en5: flags=8863<UP,BROADCAST,SMART,RUNNING,SIMPLEX,MULTICAST> mtu 1500\n"
    "\tether ac:de:48:00:11:22\n"
    "\tstatus: inactive\n"
    "awdl0: flags=8943<UP,BROADCAST,RUNNING,PROMISC,SIMPLEX,MULTICAST> mtu 1500\n"
    "\tether 66:00:00:00:00:01\n"
    "\tstatus: active\n";

// Only en5 counts as wired here, since Wi-Fi is passed over and bridge0 is a virtual name.
const char* kPorts =
    "\nHardware Port: Wi-Fi\nDevice: en0\nEthernet Address: a4:83:e7:00:00:01\n\n"
    "Hardware Port: USB LAN\nDevice: en5\nEthernet Address: ac:de:48:00:11:22\n\n"
    "Hardware Port: Thunderbolt Bridge\nDevice: bridge0\n";

// en0 has a second row, by address, whose counters must not be read: they are the same in both
// samples and would make the rate zero.
std::string netstat(std::uint64_t en0_in, std::uint64_t en0_out) {
  return "Name  Mtu   Network       Address            Ipkts Ierrs     Ibytes    Opkts Oerrs     "
         "Obytes  Coll\n"
         "lo0   16384 <Link#1>                        100     0       5000      100     0       "
         "5000     0\n"
         "en0   1500  <Link#6>    a4:83:e7:00:00:01    900     0  " +
         std::to_string(en0_in) + "      800     0  " + std::to_string(en0_out) +
         "     0\n"
         "en0   1500  10.0.0/24     10.0.0.5           900     -  999999999      800     -  "
         "999999999     -\n"
         "en5*  1500  <Link#9>    ac:de:48:00:11:22      0     0          0        0     0         "
         " 0     0\n";
}

TEST(NetworkStatus, ChosenInterfacesRatesAndHistory) {
  test::OnlyScriptedRunner runner;
  test::FakeClock clock;
  // The netstat command gets two replies, played in order as the samples before and after the
  // pause.
  runner.reply_to({"ifconfig"}, exits(0, kIfconfig))
      .reply_to({"networksetup", "-listallhardwareports"}, exits(0, kPorts))
      .reply_to({"netstat", "-ibn"}, exits(0, netstat(1000, 2000)))
      .reply_to({"netstat", "-ibn"}, exits(0, netstat(1000 + 1048576, 2000 + 262144)));
  auto network = collect_network(runner, clock);
  ASSERT_EQ(network.size(), 2u);
  EXPECT_EQ(network[0].name, "en0");
  // 1048576 bytes over the 0.25 s pause is 4 MiB/s, and 262144 bytes is 1 MiB/s.
  EXPECT_EQ(network[0].rxRateMbs, 4.0);
  EXPECT_EQ(network[0].txRateMbs, 1.0);
  EXPECT_EQ(network[0].ip, "10.0.0.5");
  EXPECT_EQ(network[1].name, "en5");
  EXPECT_EQ(network[1].rxRateMbs, 0.0);
  EXPECT_EQ(network[1].ip, "");
  NetworkHistory history = network_history_of(network);
  // One value per interface, in list order, not a series over time.
  EXPECT_EQ(history.rxHistory, (std::vector<double>{4.0, 0.0}));
  EXPECT_EQ(history.txHistory, (std::vector<double>{1.0, 0.0}));
  EXPECT_EQ(clock.advanced(), std::chrono::milliseconds(250));
  EXPECT_EQ(runner.lines_of("netstat").size(), 2u);
}

TEST(NetworkStatus, InterfaceChoiceRules) {
  for (const char* name :
       {"lo0", "awdl0", "llw0", "utun3", "gif0", "stf0", "anpi1", "bridge0", "ap1"})
    EXPECT_TRUE(is_virtual_interface(name)) << name;
  // The loopback rule matches lo0 but not every name that starts with lo.
  EXPECT_FALSE(is_virtual_interface("lo1"));
  EXPECT_FALSE(is_virtual_interface("en0"));

  // No active interface and no wired port: the first three with a hardware address.
  std::vector<InterfaceRecord> records = {{"lo1", "", false, true},  {"ap1", "", false, true},
                                          {"en1", "", false, false}, {"en2", "", false, true},
                                          {"en3", "", false, true},  {"en4", "", false, true}};
  // ap1 is virtual and en1 has no hardware address, so both are skipped; en4 would be the fourth.
  EXPECT_EQ(choose_interfaces(records, {}), (std::vector<std::string>{"lo1", "en2", "en3"}));
  // A wired port is added even without an interface record, and en0 is not repeated though it is
  // both active and wired.
  EXPECT_EQ(choose_interfaces({{"en0", "", true, true}}, {"en0", "en7"}),
            (std::vector<std::string>{"en0", "en7"}));
  EXPECT_EQ(parse_wired_ports(kPorts), (std::vector<std::string>{"en5"}));
  // Wi-Fi is recognised without the hyphen too, an empty device is skipped, and the Ethernet port
  // stays current after utun1 is refused, so en8 is kept.
  EXPECT_EQ(parse_wired_ports("Hardware Port: wifi thing\nDevice: en9\nDevice:\n"
                              "Hardware Port: Ethernet\nDevice: utun1\nDevice: en8\n"),
            (std::vector<std::string>{"en8"}));
}

TEST(NetworkStatus, CountersAndRates) {
  CounterSample first = parse_netstat_counters(netstat(5000, 5000));
  EXPECT_EQ(first.at("en0"), (std::pair<std::uint64_t, std::uint64_t>{5000, 5000}));
  EXPECT_TRUE(first.contains("en5"));  // trailing "*" removed
  // A byte column that is not a number drops the whole row.
  EXPECT_FALSE(
      parse_netstat_counters("Name Mtu\nen0 1500 <Link#6> a 1 0 x 2 0 3 0\n").contains("en0"));
  CounterSample second = parse_netstat_counters(netstat(4000, 5000 + 1048576));
  auto rates = interface_rates({"en0", "en9"}, {}, first, second, 0.0);
  EXPECT_EQ(rates[0].rxRateMbs, 0.0);     // the counter went down
  EXPECT_EQ(rates[0].txRateMbs, 1000.0);  // the divisor is at least 0.001 s
  EXPECT_EQ(rates[1].rxRateMbs, 0.0);     // not in the samples

  test::OnlyScriptedRunner none;
  test::FakeClock clock;
  EXPECT_TRUE(collect_network(none, clock).empty());
  EXPECT_TRUE(sample_interface_counters(none).empty());
}

TEST(ProxyStatus, FromScutil) {
  struct Case {
    const char* text;
    bool enabled;
    const char* type;
    const char* host;
  } cases[] = {
      {"<dictionary> {\n  HTTPEnable : 1\n  HTTPProxy : h.example\n  HTTPPort : 80\n"
       "  HTTPSEnable : 1\n  HTTPSPort : 8443\n  HTTPSProxy : s.example\n}\n",
       true, "HTTPS", "s.example:8443"},
      {"  SOCKSEnable : 1\n  SOCKSProxy : socks.example\n", true, "SOCKS", "socks.example"},
      {"  HTTPEnable : 1\n  HTTPPort : 3128\n", true, "HTTP", ":3128"},
      {"  HTTPEnable : 0\n  HTTPProxy : h.example\n", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    // HTTPS wins when HTTP is enabled too. The port follows a colon only when present, and a
    // missing host leaves just :3128.
    ProxyStatus p = proxy_from_scutil(c.text);
    EXPECT_EQ(p.enabled, c.enabled) << c.text;
    EXPECT_EQ(p.type, c.type) << c.text;
    EXPECT_EQ(p.host, c.host) << c.text;
  }
}

}  // namespace
}  // namespace pt
