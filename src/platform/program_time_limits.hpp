#pragma once
// How long each system program the maintenance actions, the system facts, the status
// probes and the icon conversion run may take before its process group is killed. A
// reading (sysctl, sw_vers, pgrep) gets a few seconds; a program that walks the disk,
// rebuilds an index or converts an image (diskutil verifyVolume, periodic, mdutil -E,
// sips) a few minutes.
#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

// The program a run is about: the last path component of `program`, or for
// `sudo -n <program> ...` that of the program sudo runs.
std::string_view run_program_name(const std::string& program, const std::vector<std::string>& args);

// The limit for `program` (a bare name or a path) with `args`, looked up by
// run_program_name and, for a few programs, the first argument of what it runs.
std::chrono::milliseconds program_time_limit(const std::string& program,
                                             const std::vector<std::string>& args);

}  // namespace pt
