#include "platform/system_facilities.hpp"

#ifdef __APPLE__
#include "platform/macos/mach_system_info.hpp"
#include "platform/path_lookup_runner.hpp"
#else
#include "platform/linux/procfs_system_info.hpp"
#include "platform/unavailable_process_runner.hpp"
#endif

namespace pt {

#ifdef __APPLE__
std::shared_ptr<SystemInfo> make_system_info() {
  return std::make_shared<MachSystemInfo>();
}

std::shared_ptr<ProcessRunner> make_system_program_runner(std::shared_ptr<ProcessRunner> runner) {
  return std::make_shared<PathLookupRunner>(std::move(runner));
}
#else
std::shared_ptr<SystemInfo> make_system_info() {
  return std::make_shared<ProcfsSystemInfo>();
}

std::shared_ptr<ProcessRunner> make_system_program_runner(std::shared_ptr<ProcessRunner>) {
  return std::make_shared<UnavailableProcessRunner>();
}
#endif

}  // namespace pt
