/*
 * Checks the DNS, Spotlight, network stack and Bluetooth actions by their described outcome and by
 * the commands they send to a scripted runner. The run options carry state between actions: a
 * successful DNS flush sets dns_flushed, and a later row in the same run then has nothing left to
 * do. Commands that change the system go through `sudo -n`, so an empty sudo record is the proof
 * that an action merely looked.
 */
#include "system_optimization/dns_network_actions.hpp"

#include <gtest/gtest.h>

#include "system_optimization/maintenance_fixture.hpp"
#include "system_optimization/run_optimization_actions.hpp"

namespace pt {
namespace {

using test::describe;
using test::exits;
using test::MaintenanceFixture;

// The run may return tasks that were not asked for, so the result is filtered by the requested
// rows. Only the first evidence text is kept, which leaves the metrics out; a kept task must
// therefore have at least one evidence text. The caller's options are copied, so a flush does not
// show in them afterwards.
std::vector<std::string> run_rows(MaintenanceFixture& f, std::set<std::string> rows,
                                  ActionRunOptions options) {
  std::vector<std::string> out;
  for (const auto& task : run_optimization_actions(rows, options, f.env()))
    if (rows.contains(task.zorv_action)) out.push_back(task.status + " | " + task.evidence[0]);
  return out;
}

TEST(DnsActionsTest, OneFlushServesBothDnsRows) {
  MaintenanceFixture f;
  f.runner.on_program("sudo", exits(0));
  auto result =
      run_rows(f, {"system_maintenance", "network_optimization"}, MaintenanceFixture::execution());
  // The set sorts network_optimization first, but the run has its own order with
  // system_maintenance ahead. That row does the flush, and the second one sends no sudo command.
  EXPECT_EQ(result, (std::vector<std::string>{"applied | DNS cache 已刷新；Spotlight index 已验证",
                                              "alreadyOptimal | DNS cache already refreshed"}));
  EXPECT_EQ(f.runner.lines_of("sudo"),
            (std::vector<std::string>{"sudo -n dscacheutil -flushcache",
                                      "sudo -n killall -HUP mDNSResponder"}));
}

TEST(DnsActionsTest, AFailedFlushIsTriedAgainByTheSecondRow) {
  MaintenanceFixture f;
  // The first dscacheutil call fails and the second succeeds. mDNSResponder is signalled after a
  // successful flush, so the record holds two flushes but one killall.
  f.runner.on("sudo", {"-n", "dscacheutil", "-flushcache"}, {exits(1), exits(0)});
  f.runner.on("sudo", {"-n", "killall", "-HUP", "mDNSResponder"}, exits(0));
  auto result =
      run_rows(f, {"system_maintenance", "network_optimization"}, MaintenanceFixture::execution());
  EXPECT_EQ(result,
            (std::vector<std::string>{"warning | DNS cache 刷新失败；Spotlight 状态仍已读取",
                                      "applied | DNS cache 已刷新，mDNSResponder 已重启"}));
  EXPECT_EQ(f.runner.lines_of("sudo"),
            (std::vector<std::string>{"sudo -n dscacheutil -flushcache",
                                      "sudo -n dscacheutil -flushcache",
                                      "sudo -n killall -HUP mDNSResponder"}));

  // A second refusal leaves the flag as it was.
  MaintenanceFixture g;
  g.runner.on_program("sudo", exits(1));
  auto options = MaintenanceFixture::execution();
  EXPECT_EQ(describe(network_optimization(options, g.env())), "warning | DNS cache 刷新失败");
  EXPECT_FALSE(options.dns_flushed);
}

TEST(DnsActionsTest, DryRunsLookWithoutFlushing) {
  MaintenanceFixture f;
  f.runner.on("mdutil", {"-s", "/"}, exits(0, "/:\n\tIndexing disabled."));
  auto options = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(system_maintenance(options, f.env())),
            R"(wouldApply | 将刷新 DNS；Spotlight 当前关闭索引 {"spotlightDisabled":true})");
  // The same options go through both rows. As a dry run leaves dns_flushed unset, the second row
  // still announces its own flush instead of reporting it as done.
  EXPECT_EQ(describe(network_optimization(options, f.env())),
            "wouldApply | 将刷新 DNS cache 并重启 mDNSResponder");
  EXPECT_FALSE(options.dns_flushed);
  EXPECT_TRUE(f.runner.lines_of("sudo").empty());
}

TEST(SpotlightActionTest, SearchingDisabledSkipsOnlyTheIndexRow) {
  MaintenanceFixture f;
  f.runner.on("mdutil", {"-s", "/"}, exits(0, "/:\n\tIndexing and searching disabled."));
  auto options = MaintenanceFixture::dry_run();
  // The two rows read this mdutil text differently. system_maintenance does not take it for
  // "Indexing disabled." and reports spotlightDisabled false, while the index row treats it as
  // disabled and skips.
  EXPECT_EQ(describe(system_maintenance(options, f.env())),
            R"(wouldApply | 将刷新 DNS 并验证 Spotlight 索引状态 {"spotlightDisabled":false})");
  EXPECT_EQ(describe(spotlight_index_optimize(options, f.env())),
            "skipped | Spotlight indexing is disabled");
}

TEST(SpotlightActionTest, TimedSearchesDecide) {
  using std::chrono::milliseconds;
  // A search is slow above 3000 ms, so 3000 is not and 3100 is. A rebuild needs both searches to
  // be slow and the device to be on AC power: {3000, 3400} gives one slow check and stays optimal,
  // {3100, 3400} gives two.
  struct Case {
    std::vector<int> search_ms;
    const char* power;
    bool dry;
    const char* expected;
  } cases[] = {
      {{3000, 3400},
       "Now drawing from 'AC Power'",
       true,
       R"(alreadyOptimal | Spotlight index already optimal {"slowChecks":1})"},
      {{3100, 3400},
       "Now drawing from 'AC Power'",
       true,
       R"(wouldApply | Spotlight search 较慢，将重建索引 {"slowChecks":2})"},
      {{3100, 3400},
       "Now drawing from 'Battery Power'",
       true,
       R"(alreadyOptimal | Spotlight search is slow but device is not on AC power {"slowChecks":2})"},
      {{3100, 3400},
       "Now drawing from 'AC Power'",
       false,
       R"(applied | Spotlight index rebuild started {"slowChecks":2})"},
  };
  for (const auto& c : cases) {
    MaintenanceFixture f;
    f.runner.on("pmset", {"-g", "batt"}, exits(0, c.power));
    f.runner.on("sudo", {"-n", "mdutil", "-E", "/"}, exits(0));
    std::size_t search = 0;
    // Time moves only when mdfind runs, so the duration the action measures is exactly the
    // scripted one. Each search takes the next entry, which is why a case lists two.
    f.runner.before_reply = [&](const test::RecordedRun& run) {
      if (run.program == "mdfind") f.clock.advance(milliseconds(c.search_ms[search++]));
    };
    auto options = c.dry ? MaintenanceFixture::dry_run() : MaintenanceFixture::execution();
    // The dry-run options leave the timed searches off; without this line the dry cases would run
    // no mdfind and report slowChecks 0.
    options.deep_checks = true;
    EXPECT_EQ(describe(spotlight_index_optimize(options, f.env())), c.expected);
    EXPECT_EQ(f.runner.lines_of("mdfind"),
              (std::vector<std::string>(2, "mdfind kMDItemFSName == 'Applications'")));
  }

  // The quick assessment runs no search.
  MaintenanceFixture f;
  auto quick = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(spotlight_index_optimize(quick, f.env())),
            R"(alreadyOptimal | Spotlight index already optimal {"slowChecks":0})");
  EXPECT_TRUE(f.runner.lines_of("mdfind").empty());
}

TEST(NetworkStackActionTest, ChecksThenFlushesRoutesAndArp) {
  MaintenanceFixture f;
  // One failed check is enough to make the flush due: the route lookup fails while the host lookup
  // works. Likewise one successful flush is enough for applied, here ARP, and the warning comes
  // when both fail.
  f.runner.on("route", {"-n", "get", "default"}, exits(1));
  f.runner.on("dscacheutil", {"-q", "host", "-a", "name", kResolvableHost}, exits(0));
  f.runner.on("sudo", {"-n", "route", "-n", "flush"}, exits(1));
  f.runner.on("sudo", {"-n", "arp", "-a", "-d"}, exits(0));
  auto dry = MaintenanceFixture::dry_run();
  EXPECT_EQ(describe(network_stack_optimize(dry, f.env())),
            R"(wouldApply | 将刷新 routing table 与 ARP cache {"dnsOk":true,"routeOk":false})");
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(
      describe(network_stack_optimize(run, f.env())),
      R"(applied | Network routing table / ARP cache 已刷新 {"arpFlushed":true,"routeFlushed":false})");

  f.runner.on("sudo", {"-n", "arp", "-a", "-d"}, exits(1));
  EXPECT_EQ(describe(network_stack_optimize(run, f.env())),
            R"(warning | 网络栈刷新失败 {"arpFlushed":false,"routeFlushed":false})");

  MaintenanceFixture healthy;
  // Changes the reply for unscripted programs from cannot start to success, so both checks pass.
  healthy.runner.outcome = exits(0);
  EXPECT_EQ(describe(network_stack_optimize(run, healthy.env())),
            R"(alreadyOptimal | Network stack already optimal {"dnsOk":true,"routeOk":true})");
  EXPECT_TRUE(healthy.runner.lines_of("sudo").empty());
}

TEST(BluetoothActionTest, ADeviceInUseKeepsTheDaemonRunning) {
  for (bool dry : {true, false}) {
    MaintenanceFixture f;
    f.runner.on("system_profiler", {"SPBluetoothDataType"},
                exits(0, "Magic Keyboard:\n  Minor Type: Keyboard\n  Connected: Yes\n"));
    f.process_runs("bluetoothd");
    auto options = dry ? MaintenanceFixture::dry_run() : MaintenanceFixture::execution();
    EXPECT_EQ(describe(bluetooth_reset(options, f.env())),
              "alreadyOptimal | Bluetooth already optimal");
    EXPECT_TRUE(f.runner.lines_of("sudo").empty());
  }
  MaintenanceFixture audio;
  audio.runner.on("system_profiler", {"SPAudioDataType"},
                  exits(0, "Default Output Device: Yes\nTransport: Bluetooth\n"));
  auto run = MaintenanceFixture::execution();
  EXPECT_EQ(describe(bluetooth_reset(run, audio.env())),
            "alreadyOptimal | Bluetooth already optimal");
  EXPECT_TRUE(audio.runner.lines_of("sudo").empty());
}

TEST(BluetoothActionTest, ARefusedRestartIsAWarningNotAlreadyOptimal) {
  // The dry run promises a restart without regard to the daemon, even in the last case. The
  // execution does look: with no bluetoothd it sends no sudo command, so the scripted exit 1 is
  // not met and the result is already optimal rather than a warning.
  struct Case {
    bool daemon_running;
    int sudo_exit;
    const char* expected;
  } cases[] = {
      {true, 0, "applied | Bluetooth module restarted"},
      {true, 1, "warning | Bluetooth module restart failed"},
      {false, 1, "alreadyOptimal | Bluetooth already optimal"},
  };
  for (const auto& c : cases) {
    MaintenanceFixture f;
    if (c.daemon_running) f.process_runs("bluetoothd");
    f.runner.on("sudo", {"-n", "pkill", "-TERM", "bluetoothd"}, exits(c.sudo_exit));
    auto dry = MaintenanceFixture::dry_run();
    EXPECT_EQ(describe(bluetooth_reset(dry, f.env())),
              "wouldApply | 将重启 bluetoothd；蓝牙设备可能短暂断开");
    auto run = MaintenanceFixture::execution();
    EXPECT_EQ(describe(bluetooth_reset(run, f.env())), c.expected);
    EXPECT_EQ(f.runner.lines_of("sudo").size(), c.daemon_running ? 1u : 0u);
  }
}

}  // namespace
}  // namespace pt
