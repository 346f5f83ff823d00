#pragma once
// The one place that chooses the platform's system-information reader and the runner
// for the macOS system programs (sysctl, diskutil, system_profiler, ...). Off macOS
// those programs never run: Debian has programs of the same names that mean something
// else, so their runner answers "not available on this platform".
#include <memory>

#include "platform/process_runner.hpp"
#include "platform/system_info.hpp"

namespace pt {

std::shared_ptr<SystemInfo> make_system_info();
// `runner` starts programs from absolute paths; on macOS the system programs are
// looked up on PATH and handed to it.
std::shared_ptr<ProcessRunner> make_system_program_runner(std::shared_ptr<ProcessRunner> runner);

}  // namespace pt
