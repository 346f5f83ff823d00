#pragma once
// Sizes of planned folders: `du` is much faster than a walk on large trees.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

class ProcessRunner;

inline constexpr const char* kDuProgram = "/usr/bin/du";

// The first token of du's output (leading white space skipped, a token ends at
// Unicode white space) as an unsigned decimal with one optional leading "+", times
// 1024, saturating; none when there is no such number.
std::optional<std::uint64_t> parse_du_kilobytes(std::string_view output);

// du's arguments for the kilobytes a tree holds, links not followed below it:
// "-skP -- <path>", so a path that begins with "-" is never read as an option.
std::vector<std::string> du_arguments(const std::string& path);

// For a folder (links followed): `du -skP -- <path>` through the runner, its exit
// status and errors ignored. None when it is not a folder, there is no runner, du
// fails to start or its output is not a number.
std::optional<std::uint64_t> du_folder_size(const std::string& path, ProcessRunner* runner,
                                            const std::string& du_program = kDuProgram);

// du_folder_size, else path_size with the entry cap.
std::uint64_t measure_path_size(const std::string& path, std::uint64_t cap, ProcessRunner* runner,
                                const std::string& du_program = kDuProgram);

}  // namespace pt
