/*
 * Fills one ZorvStatus by running the probes in sequence on the calling thread, with a short pause
 * between two processor readings. Later steps reuse earlier results: the health score needs the
 * memory, disk, processor and uptime figures, the uptime text and the checks need the seconds
 * since boot, and the hardware step needs the disk list. Moving a step above its inputs would
 * still compile but would work on default values. The small functions above the collector turn
 * boot times and durations into numbers and text.
 */
#include "zorv_overview/status_collector.hpp"

#include "util/app_paths.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"
#include "util/unsigned_text.hpp"
#include "zorv_overview/hardware_status.hpp"
#include "zorv_overview/health_score.hpp"
#include "zorv_overview/home_breakdown.hpp"
#include "zorv_overview/network_status.hpp"
#include "zorv_overview/power_status.hpp"
#include "zorv_overview/process_status.hpp"
#include "zorv_overview/status_probes.hpp"

namespace pt {
namespace {

constexpr auto kCpuSamplePause = std::chrono::milliseconds(200);
constexpr std::uint64_t kYearSeconds = 31536000;
constexpr std::uint64_t kTrashEntryCap = 20000;

}  // namespace

std::optional<std::uint64_t> parse_boot_seconds(std::string_view text) {
  constexpr std::string_view kMarker = "sec = ";
  auto first = text.find(kMarker);
  if (first == std::string_view::npos) return std::nullopt;
  // The marker also occurs inside "usec = ", so the text is cut twice. "{ sec = 1700000000, usec =
  // 5 }" first leaves "1700000000, usec = 5 }", then "1700000000, u" before the second marker, and
  // "1700000000" before the comma.
  std::string_view piece = text.substr(first + kMarker.size());
  piece = piece.substr(0, piece.find(kMarker));
  piece = piece.substr(0, piece.find(','));
  return parse_unsigned_decimal(trim_white_space(piece));
}

std::uint64_t uptime_from_boot(std::optional<std::uint64_t> boot_seconds,
                               std::chrono::system_clock::time_point now,
                               std::uint64_t reader_uptime) {
  auto since_epoch =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  // The sign is checked before the cast because a negative time would wrap to a huge unsigned
  // value; the comparison with the boot time keeps the subtraction from wrapping too. With now at
  // 1500 and boot at 1000 the result is 500.
  if (boot_seconds && since_epoch >= 0 && static_cast<std::uint64_t>(since_epoch) >= *boot_seconds)
    return static_cast<std::uint64_t>(since_epoch) - *boot_seconds;
  return reader_uptime < kYearSeconds ? reader_uptime : 0;
}

// Rounds down and drops the minutes: 3599 seconds give "0h", and 176400 seconds give "2d 1h".
std::string short_uptime_text(std::uint64_t u) {
  std::uint64_t days = u / 86400, hours = (u % 86400) / 3600;
  if (u >= 86400) return std::to_string(days) + "d " + std::to_string(hours) + "h";
  return std::to_string(hours) + "h";
}

ZorvStatus collect_zorv_status(const StatusEnvironment& env) {
  ProcessRunner& programs = env.programs;
  ZorvStatus s;

  // 1. Memory, and processor use across a short pause.
  MemoryFigures memory = env.info.memory();
  // Processor use is a difference between two readings, so the pause must stay between them.
  CpuTimes before = env.info.cpu_times();
  env.clock.sleep_for(kCpuSamplePause);
  CpuUsage usage = cpu_usage_between(before, env.info.cpu_times());

  // 2. Disks.
  std::vector<MountedDisk> disks = env.info.disks();
  s.disks = collect_disk_statuses(programs, env.plist, disks);

  // 3. Used shares of the start-up volume and of memory.
  DiskUsage breakdown = collect_home_breakdown(env.info, env.roots, env.home);
  // This share comes from the home breakdown, not from the disk list of step 2, so it need not
  // equal the percentage of an entry in s.disks.
  s.diskUsedPercent = used_percent(breakdown.used, breakdown.total);
  s.memory = memory_status_of(memory);
  s.memoryUsedPercent = s.memory.usedPercent;

  // 4. Seconds since boot.
  auto boot = run_program_output(programs, "sysctl", {"-n", "kern.boottime"});
  s.uptimeSeconds = uptime_from_boot(boot ? parse_boot_seconds(*boot) : std::nullopt,
                                     env.clock.system_now(), env.info.uptime_seconds());

  // 5. Processor.
  s.cpu = cpu_status_of(usage);
  // Must follow the assignment to s.cpu, which replaces the whole record and would wipe the
  // counts.
  fill_cpu_counts(s.cpu, programs, env.info);

  // 6. Health score.
  HealthScore health =
      health_score(s.memoryUsedPercent, s.diskUsedPercent, usage.overall, s.uptimeSeconds);
  s.healthScore = health.score;
  s.healthLabel = health.label;
  s.healthMessage = health.message;

  // 7. Network.
  s.network = collect_network(programs, env.clock);
  s.networkHistory = network_history_of(s.network);

  // 8. Time, host, platform, uptime text, process count.
  s.collectedAt = rfc3339_utc(env.clock.system_now());
  // A successful run wins even if its output trims to nothing; the reader's name, then "unknown",
  // serve only when the run fails.
  auto host = run_program_output(programs, "hostname", {});
  s.host = host ? trim_white_space(*host) : env.info.host_name().value_or("unknown");
  s.platform = read_platform_text(programs);
  s.uptime = short_uptime_text(s.uptimeSeconds);
  auto pids = run_program_output(programs, "ps", {"-axo", "pid="});
  s.procs = pids ? count_process_lines(*pids) : env.info.process_count().value_or(0);

  // 9. Hardware.
  const MountedDisk* root = root_disk(disks);
  // Without a root disk the size falls back to the total of the home breakdown from step 3.
  s.hardware = collect_hardware(programs, env.info, root ? root->total : breakdown.total);

  // 10. English score text.
  s.healthScoreMsg = health_score_message(health);

  // 11. Graphics.
  s.gpu = collect_gpus(programs);

  // 12. Trash.
  s.trashSize = env.trash_folder ? path_size(*env.trash_folder, kTrashEntryCap) : 0;

  // 13. Proxy.
  s.proxy = collect_proxy(programs);

  // 14-16. Battery, power and temperature, Bluetooth.
  s.batteries = collect_batteries(programs);
  s.thermal = collect_thermal(programs);
  s.bluetooth = collect_bluetooth(programs);

  // 17. Busiest processes.
  s.topProcesses = collect_top_processes(programs);

  // 18. Checks.
  s.checks = health_checks(s.diskUsedPercent, s.memoryUsedPercent, s.uptimeSeconds);
  return s;
}

}  // namespace pt
