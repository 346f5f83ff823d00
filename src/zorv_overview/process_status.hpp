#pragma once
// The busiest processes and the process count of the status overview, from ps.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/process_runner.hpp"
#include "zorv_overview/zorv_status.hpp"

namespace pt {

// "pid ppid pcpu pmem command…"; none when one of the first four does not read.
std::optional<ProcessStatus> parse_ps_line(std::string_view line);
// Stable sort by processor use, highest first; the first five.
std::vector<ProcessStatus> top_processes_from_ps(std::string_view text);
// Lines that are not empty after trimming.
std::uint64_t count_process_lines(std::string_view text);

std::vector<ProcessStatus> collect_top_processes(ProcessRunner& runner);

}  // namespace pt
