/*
 * Measures memory, disk, uptime and CPU load by running system programs and reading their text,
 * and writes the results as JSON. For memory, disk and uptime, a program that gives no usable text
 * is replaced by the system reader or by the inputs collected earlier, so the facts need no error
 * path. The CPU part works apart from them: one ps listing is split into samples, summed per group
 * of process names and compared with a limit.
 */
#include "system_assessment/system_facts.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

#include "system_optimization/maintenance_numbers.hpp"
#include "system_optimization/program_runs.hpp"
#include "util/text.hpp"
#include "zorv_overview/status_collector.hpp"
#include "zorv_overview/status_probes.hpp"
#include "zorv_overview/system_fact_texts.hpp"

namespace pt {
namespace {

constexpr double kGiB = 1073741824.0;
constexpr double kBlocksPerGiB = 1048576.0;  // 1024-byte blocks
constexpr double kDaySeconds = 86400.0;
constexpr double kSustainedCpuPercent = 25.0;

struct CpuGroup {
  const char* id;
  const char* title;
  // Looked for anywhere inside a lowered command name, so a capital letter here would keep the
  // name from matching.
  std::vector<const char*> names;  // lower case
};

const std::vector<CpuGroup>& cpu_groups() {
  // Built once, on first use. The order here is the order of the diagnostics in the report.
  static const std::vector<CpuGroup> groups = {
      {"cloudshell", "CloudShell / AliEntSafe", {"cloudshell", "alientsafe", "aliedr"}},
      {"syspolicyd", "syspolicyd", {"syspolicyd"}},
      {"windowserver", "WindowServer", {"windowserver"}},
      {"spotlight", "Spotlight indexing", {"mds", "mdworker", "mds_stores", "mdbulkimport"}},
      {"coresim_disk_images", "CoreSimulator disk images", {"diskimagesiod", "simdiskimaged"}},
  };
  return groups;
}

// JSON has no way to write NaN or infinity, so such a figure goes out as null.
Json finite_or_null(double value) {
  return std::isfinite(value) ? Json(value) : Json(nullptr);
}

void fill_memory(SystemHealthFacts& facts, const OptimizationInputs& inputs, AssessmentEnv& env) {
  ProcessRunner& programs = env.status.programs;
  auto installed = run_capture(programs, "sysctl", {"-n", "hw.memsize"});
  std::optional<std::uint64_t> total_bytes =
      installed ? parse_unsigned_text(*installed) : std::nullopt;
  std::optional<std::string> vm_stat;
  // Skipped when the total is unknown, because vm_stat's figure is used only together with that
  // total. Otherwise both come from the reader, so used and total share one source.
  if (total_bytes) vm_stat = run_capture(programs, "vm_stat", {});
  if (total_bytes && vm_stat) {
    // The page size comes from vm_stat's header: 16 KiB pages on Apple silicon.
    facts.memoryUsedGb =
        round_half_away(static_cast<double>(vm_stat_used_bytes(*vm_stat)) / kGiB, 2);
    facts.memoryTotalGb = round_half_away(static_cast<double>(*total_bytes) / kGiB, 2);
  } else {
    MemoryFigures memory = env.status.info.memory();
    facts.memoryUsedGb = round_half_away(static_cast<double>(memory.used) / kGiB, 1);
    facts.memoryTotalGb = round_half_away(static_cast<double>(memory.total) / kGiB, 1);
  }
  // Worked out from the rounded figures and not rounded again: 10.5 of 16 GiB gives 65.625. A
  // total of 0 cannot be divided by, so the percentage from the inputs steps in.
  facts.memoryUsedPercent = facts.memoryTotalGb > 0.0
                                ? 100.0 * facts.memoryUsedGb / facts.memoryTotalGb
                                : inputs.memoryUsedPercent;
}

void fill_disk(SystemHealthFacts& facts, AssessmentEnv& env) {
  // A HOME that is not absolute could read as an option of df; "/" then.
  std::string folder = "/";
  if (auto home = env.environment("HOME"); home && home->starts_with('/')) folder = *home;
  auto output = run_capture(env.status.programs, "df", {"-k", folder});
  std::optional<DfFigures> df = output ? parse_df_last_line(*output) : std::nullopt;
  if (df) {
    facts.diskUsedGb = round_half_away(static_cast<double>(df->used_blocks) / kBlocksPerGiB, 2);
    facts.diskTotalGb = round_half_away(static_cast<double>(df->size_blocks) / kBlocksPerGiB, 2);
    facts.diskUsedPercent = round_half_away(df->used_percent(), 1);
    return;
  }
  // These fallback sizes have one decimal where df's have two, and the percentage is left
  // unrounded.
  DiskUsage disk = reader_disk_usage(env.status.info);
  facts.diskUsedGb = round_half_away(static_cast<double>(disk.used) / kGiB, 1);
  facts.diskTotalGb = round_half_away(static_cast<double>(disk.total) / kGiB, 1);
  facts.diskUsedPercent = percent_of(disk.used, disk.total);
}

void fill_uptime(SystemHealthFacts& facts, const OptimizationInputs& inputs, AssessmentEnv& env) {
  auto output = run_capture(env.status.programs, "sysctl", {"-n", "kern.boottime"});
  std::optional<std::uint64_t> boot = output ? boot_seconds_before_comma(*output) : std::nullopt;
  auto now = std::chrono::duration_cast<std::chrono::seconds>(
                 env.status.clock.system_now().time_since_epoch())
                 .count();
  // An unreadable boot time, or a clock set before 1970, falls back on the inputs, unrounded:
  // 129600 seconds give 1.5 days.
  if (!boot || now < 0) {
    facts.uptimeDays = static_cast<double>(inputs.uptimeSeconds) / kDaySeconds;
    return;
  }
  std::uint64_t boot_at = boot.value_or(0);
  auto now_seconds = static_cast<std::uint64_t>(now);
  // A boot time later than the clock counts as 0; the unsigned difference would wrap round to a
  // huge uptime.
  std::uint64_t uptime = now_seconds >= boot_at ? now_seconds - boot_at : 0;
  facts.uptimeDays = round_half_away(static_cast<double>(uptime) / kDaySeconds, 1);
}

std::string one_decimal(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.1f", value);
  return buf;
}

}  // namespace

std::optional<std::uint64_t> boot_seconds_before_comma(std::string_view text) {
  // The status overview's reader takes the rest of the text when no comma follows;
  // here the comma is required.
  auto start = text.find("sec = ");
  // The comma may stand anywhere after the label. Text that ends in the middle of the number has
  // none and is refused, not read as an earlier time.
  if (start == std::string_view::npos || text.find(',', start) == std::string_view::npos)
    return std::nullopt;
  return parse_boot_seconds(text);
}

SystemHealthFacts collect_system_facts(const OptimizationInputs& inputs, AssessmentEnv& env) {
  SystemHealthFacts facts;
  fill_memory(facts, inputs, env);
  fill_disk(facts, env);
  fill_uptime(facts, inputs, env);
  // These three are copied from the inputs and not measured again.
  facts.fullDiskAccessMissing = inputs.fullDiskAccessMissing;
  facts.hiddenSpaceBytes = inputs.hiddenSpaceBytes;
  facts.developerCacheBytes = inputs.developerCacheBytes;
  return facts;
}

std::vector<PerformanceDiagnostic> cpu_diagnostics_from(std::string_view ps_output) {
  struct Sample {
    double cpu;
    std::string command;  // lower case
  };
  std::vector<Sample> samples;
  for (std::string_view raw : text_lines(ps_output)) {
    // ps pads the number column on the left; without the trim the first gap could be at the very
    // start and leave the field empty.
    std::string line = trim_white_space(raw);
    auto gap = line.find_first_of(" \t");
    std::string_view field = std::string_view(line).substr(0, gap);
    auto cpu = parse_float_text(field);
    // A line whose first field is not a number is dropped. A line with a number but no gap is kept
    // with an empty command, which matches no group.
    if (!cpu) continue;
    std::string rest = gap == std::string::npos ? "" : line.substr(gap + 1);
    samples.push_back({*cpu, unicode_lower(rest)});
  }
  std::vector<PerformanceDiagnostic> out;
  for (const CpuGroup& group : cpu_groups()) {
    double sum = 0.0;
    for (const Sample& sample : samples) {
      for (const char* name : group.names) {
        if (sample.command.find(name) != std::string::npos) {
          sum += sample.cpu;
          // One hit is enough: "mds_stores" also contains "mds", and without the break its 20%
          // would count as 40%. The same sample can still count in another group.
          break;
        }
      }
    }
    // Two samples of 12.5 make 25.0, which is reported; 24.9 is not. The metric keeps the full
    // sum, while the evidence shows one decimal.
    if (sum < kSustainedCpuPercent) continue;
    PerformanceDiagnostic d{group.id,
                            group.title,
                            "warning",
                            {std::string(group.title) + " 持续 CPU 约 " + one_decimal(sum) + "%"},
                            Json::object()};
    d.metrics["cpuPercent"] = sum;
    out.push_back(std::move(d));
  }
  // Keeps the list from being empty: the result holds either warnings or this one entry, never
  // both.
  if (out.empty())
    out.push_back({"high_cpu_bottleneck",
                   "Performance Diagnosis",
                   "healthy",
                   {"No obvious sustained high-CPU bottleneck detected"},
                   Json::object()});
  return out;
}

std::vector<PerformanceDiagnostic> collect_cpu_diagnostics(AssessmentEnv& env) {
  // With -c, ps gives the bare program name instead of the full command line, so folders and
  // arguments cannot match a group. The empty titles after "=" leave out the header row.
  auto output = run_capture(env.status.programs, "ps", {"-Aceo", "pcpu=,command="});
  return cpu_diagnostics_from(output.value_or(""));
}

Json system_health_facts_to_json(const SystemHealthFacts& f) {
  Json out = Json::object();
  out["memoryUsedGb"] = finite_or_null(f.memoryUsedGb);
  out["memoryTotalGb"] = finite_or_null(f.memoryTotalGb);
  out["memoryUsedPercent"] = finite_or_null(f.memoryUsedPercent);
  out["diskUsedGb"] = finite_or_null(f.diskUsedGb);
  out["diskTotalGb"] = finite_or_null(f.diskTotalGb);
  out["diskUsedPercent"] = finite_or_null(f.diskUsedPercent);
  out["uptimeDays"] = finite_or_null(f.uptimeDays);
  out["fullDiskAccessMissing"] = f.fullDiskAccessMissing;
  out["hiddenSpaceBytes"] = f.hiddenSpaceBytes;
  out["developerCacheBytes"] = f.developerCacheBytes;
  return out;
}

Json performance_diagnostic_to_json(const PerformanceDiagnostic& d) {
  Json out = Json::object();
  out["id"] = d.id;
  out["title"] = d.title;
  out["status"] = d.status;
  out["evidence"] = d.evidence;
  out["metrics"] = d.metrics;
  return out;
}

}  // namespace pt
