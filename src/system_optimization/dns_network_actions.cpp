/*
 * Probes the network, Spotlight and Bluetooth through command-line programs, and runs a privileged
 * command only where the probe calls for it and the run is not a dry one. The DNS flush is the
 * exception, as it needs no sign of trouble. Its success is kept in options.dns_flushed, which
 * lets network_optimization skip a second flush when system_maintenance ran earlier with the same
 * options.
 */
#include "system_optimization/dns_network_actions.hpp"

#include "system_optimization/program_output_checks.hpp"
#include "system_optimization/program_runs.hpp"

namespace pt {
namespace {

constexpr std::chrono::seconds kSlowSearch{3};

std::string spotlight_status(ProcessRunner& runner) {
  return run_capture_text(runner, "mdutil", {"-s", "/"});
}

// One search for the Applications folder, timed; slow when it took more than 3 s.
bool search_is_slow(const MaintenanceEnv& env) {
  // The steady clock keeps a change of the system time out of the measurement. The search's result
  // is unused, and the time includes starting mdfind.
  auto start = env.clock.steady_now();
  run_for_effect(env.runner, "mdfind", {"kMDItemFSName == 'Applications'"});
  return env.clock.steady_now() - start > kSlowSearch;
}

}  // namespace

bool flush_dns_cache(ProcessRunner& runner) {
  // Two caches are involved: dscacheutil empties the directory service's, and the HUP signal makes
  // mDNSResponder drop its own.
  return run_privileged(runner, "dscacheutil", {"-flushcache"}) &&
         run_privileged(runner, "killall", {"-HUP", "mDNSResponder"});
}

ActionOutcome system_maintenance(ActionRunOptions& options, const MaintenanceEnv& env) {
  // Read before anything else, so that each outcome below, the failed flush included, can carry
  // spotlightDisabled.
  const bool disabled = spotlight_indexing_disabled(spotlight_status(env.runner));
  if (options.dry_run)
    return ActionOutcome::would_apply(disabled ? "将刷新 DNS；Spotlight 当前关闭索引"
                                               : "将刷新 DNS 并验证 Spotlight 索引状态")
        .with_metric("spotlightDisabled", disabled);
  // A failure stores false, so a later network_optimization tries the flush again. A dry run
  // returns earlier and leaves the flag as it was.
  options.dns_flushed = flush_dns_cache(env.runner);
  if (!options.dns_flushed)
    return ActionOutcome::warning("DNS cache 刷新失败；Spotlight 状态仍已读取")
        .with_metric("spotlightDisabled", disabled);
  return ActionOutcome::applied(disabled ? "DNS cache 已刷新；Spotlight 当前关闭索引"
                                         : "DNS cache 已刷新；Spotlight index 已验证")
      .with_metric("spotlightDisabled", disabled);
}

ActionOutcome network_optimization(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (options.dns_flushed) return ActionOutcome::already_optimal("DNS cache already refreshed");
  if (options.dry_run) return ActionOutcome::would_apply("将刷新 DNS cache 并重启 mDNSResponder");
  if (!flush_dns_cache(env.runner)) return ActionOutcome::warning("DNS cache 刷新失败");
  options.dns_flushed = true;
  return ActionOutcome::applied("DNS cache 已刷新，mDNSResponder 已重启");
}

ActionOutcome network_stack_optimize(ActionRunOptions& options, const MaintenanceEnv& env) {
  // Both probes run even when the first fails, because both results are reported as metrics. One
  // failed probe is enough to go on to the flushes.
  const bool route_ok = run_succeeds(env.runner, "route", {"-n", "get", "default"});
  const bool dns_ok =
      run_succeeds(env.runner, "dscacheutil", {"-q", "host", "-a", "name", kResolvableHost});
  if (route_ok && dns_ok)
    return ActionOutcome::already_optimal("Network stack already optimal")
        .with_metric("dnsOk", dns_ok)
        .with_metric("routeOk", route_ok);
  if (options.dry_run)
    return ActionOutcome::would_apply("将刷新 routing table 与 ARP cache")
        .with_metric("dnsOk", dns_ok)
        .with_metric("routeOk", route_ok);
  // Each flush has its own variable so that both are attempted; calling them inside the "||" would
  // skip the ARP flush once the route flush worked. A single success counts as applied, and the
  // metrics tell which one it was.
  const bool route_flushed = run_privileged(env.runner, "route", {"-n", "flush"});
  const bool arp_flushed = run_privileged(env.runner, "arp", {"-a", "-d"});
  auto outcome = route_flushed || arp_flushed
                     ? ActionOutcome::applied("Network routing table / ARP cache 已刷新")
                     : ActionOutcome::warning("网络栈刷新失败");
  return std::move(outcome)
      .with_metric("arpFlushed", arp_flushed)
      .with_metric("routeFlushed", route_flushed);
}

ActionOutcome spotlight_index_optimize(ActionRunOptions& options, const MaintenanceEnv& env) {
  if (spotlight_index_off(spotlight_status(env.runner)))
    return ActionOutcome::skipped("Spotlight indexing is disabled");
  // Without deep checks no search is timed, so slowChecks is 0 here because nothing was measured.
  if (!options.deep_checks)
    return ActionOutcome::already_optimal("Spotlight index already optimal")
        .with_metric("slowChecks", std::uint64_t{0});
  std::uint64_t slow = 0;
  // Both searches must be slow, so a single delay does not cost a rebuild: 4 s followed by 1 s
  // gives slow = 1 and the index stays.
  for (int i = 0; i < 2; ++i)
    if (search_is_slow(env)) ++slow;
  if (slow < 2)
    return ActionOutcome::already_optimal("Spotlight index already optimal")
        .with_metric("slowChecks", slow);
  // Rebuilding the index is long, heavy work, so it is put off while the device runs on battery.
  if (!on_ac_power(run_capture_text(env.runner, "pmset", {"-g", "batt"})))
    return ActionOutcome::already_optimal("Spotlight search is slow but device is not on AC power")
        .with_metric("slowChecks", slow);
  if (options.dry_run)
    return ActionOutcome::would_apply("Spotlight search 较慢，将重建索引")
        .with_metric("slowChecks", slow);
  // mdutil -E erases the index and returns while macOS rebuilds it in the background, hence
  // "started" in the message.
  auto outcome = run_privileged(env.runner, "mdutil", {"-E", "/"})
                     ? ActionOutcome::applied("Spotlight index rebuild started")
                     : ActionOutcome::warning("Spotlight index rebuild failed");
  return std::move(outcome).with_metric("slowChecks", slow);
}

ActionOutcome bluetooth_reset(ActionRunOptions& options, const MaintenanceEnv& env) {
  constexpr const char* kAlreadyOptimal = "Bluetooth already optimal";
  // Restarting the daemon drops its connections. A connected input device or audio output in use
  // therefore ends the action before the dry-run test, and a preview gives the same answer.
  if (bluetooth_input_device_connected(
          run_capture_text(env.runner, "system_profiler", {"SPBluetoothDataType"})))
    return ActionOutcome::already_optimal(kAlreadyOptimal);
  if (bluetooth_audio_output_in_use(
          run_capture_text(env.runner, "system_profiler", {"SPAudioDataType"})))
    return ActionOutcome::already_optimal(kAlreadyOptimal);
  if (options.dry_run) return ActionOutcome::would_apply("将重启 bluetoothd；蓝牙设备可能短暂断开");
  // pkill's "no such process" and a refused sudo share exit status 1: whether the
  // daemon runs is asked first, so a refusal is not mistaken for nothing to do.
  if (!process_running(env.runner, "bluetoothd"))
    return ActionOutcome::already_optimal(kAlreadyOptimal);
  if (run_privileged(env.runner, "pkill", {"-TERM", "bluetoothd"}))
    return ActionOutcome::applied("Bluetooth module restarted");
  return ActionOutcome::warning("Bluetooth module restart failed");
}

}  // namespace pt
