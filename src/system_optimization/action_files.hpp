#pragma once
// File work of the maintenance actions: walks and listings of the user's Library,
// file ages and sizes (removal: maintenance_removal).
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pt {

// The part of the name after its last dot; none when there is no dot or the only one
// leads the name (".plist").
std::optional<std::string_view> name_extension(std::string_view name);
bool has_extension(std::string_view path, std::string_view extension);

// Every entry below `folder` (a link at `folder` itself is followed, none below it),
// parents before their contents, unreadable entries left out. Empty when the folder
// cannot be read.
std::vector<std::string> walk_entries(const std::string& folder);
// The direct entries of `folder`; empty when it cannot be opened.
std::vector<std::string> listing_entries(const std::string& folder);

// Whole days from the modification time (links followed) to `now`; none when the
// status cannot be read or the time lies in the future.
std::optional<std::uint64_t> file_age_days(const std::string& path,
                                           std::chrono::system_clock::time_point now);
// The length (links followed); 0 when the status cannot be read.
std::uint64_t file_size_or_zero(const std::string& path);
// A regular file (the entry itself, not a link) that this user can open for reading.
bool readable_regular_file(const std::string& path);

}  // namespace pt
