#pragma once
// Figures of a running process from /proc/<pid>/status, for memory checks.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string_view>

namespace pt::test {

// The value of a kilobyte field such as "VmRSS" (resident now) or "VmHWM" (resident at
// its peak); 0 when the process or the field is not there.
std::uint64_t proc_status_kib(pid_t pid, std::string_view field);

// How far this process's resident peak rose above its resident size while `body` ran,
// in KiB. Meant for a forked child (run_in_child), whose peak starts at its size.
std::uint64_t peak_rise_kib(const std::function<void()>& body);

}  // namespace pt::test
