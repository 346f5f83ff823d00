#pragma once
// Path helpers every subsystem uses: the home folder, "~/" forms, sizes and the
// application's own data folder.
#include <cstdint>
#include <optional>
#include <string>

#include "util/result.hpp"

namespace pt {

inline constexpr const char* kBundleId = "com.varlo.pellacor";

// HOME when set and not empty, else the user database, else none.
std::optional<std::string> home_dir();
// The current user's home folder from the user database, else none.
std::optional<std::string> account_home_dir();
std::string expand_tilde(const std::string& text);
std::string display_path(const std::string& path);
bool path_exists(const std::string& path);
// The file's length for a regular file (links followed); otherwise the sum of
// regular-file sizes over at most `cap` walked entries. Never fails.
std::uint64_t path_size(const std::string& path, std::uint64_t cap);
// <home>/Library/Application Support/com.varlo.pellacor, or "unknown path".
Result<std::string> app_data_dir();
Result<std::string> app_data_file(const std::string& name);
// <home>/Library/Caches/pellacor-tarnel, or "unknown path".
Result<std::string> app_cache_dir();
// "12 MB" below 1 GiB, "1.5 GB" from there on.
std::string format_size_text(std::uint64_t bytes);

}  // namespace pt
