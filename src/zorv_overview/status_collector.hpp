#pragma once
// One snapshot of the machine as a ZorvStatus. The probes run one after another in a
// fixed order; a probe that fails leaves its fields at their defaults, so the
// collection never fails.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "zorv_overview/status_environment.hpp"
#include "zorv_overview/zorv_status.hpp"

namespace pt {

// The boot time in seconds from "sysctl -n kern.boottime" ("{ sec = N, usec = M } …").
std::optional<std::uint64_t> parse_boot_seconds(std::string_view text);
// Seconds since boot: now - boot when the boot time is known and not in the future,
// else the reader's uptime when below 365 days, else 0.
std::uint64_t uptime_from_boot(std::optional<std::uint64_t> boot_seconds,
                               std::chrono::system_clock::time_point now,
                               std::uint64_t reader_uptime);
// "1d 1h", or "23h" under a day.
std::string short_uptime_text(std::uint64_t uptime_seconds);

ZorvStatus collect_zorv_status(const StatusEnvironment& env);

}  // namespace pt
