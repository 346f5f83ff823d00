#pragma once
// Cache and log folders of the installed applications, for the application-cache
// category.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_context.hpp"

namespace pt {

inline constexpr std::uint64_t kAppCacheMinSize = 1048576;  // 1 MiB
inline constexpr std::uint64_t kAppCacheSizeCap = 50000;
inline constexpr std::size_t kAppCachesKept = 120;

enum class AppDataFolderKind { cache, logs };

// By the path text: "/Library/Caches/" or "/Caches/" -> cache, "/Library/Logs/" or
// "/Logs/" -> logs, "/HTTPStorages/" or "/WebKit/" -> cache; anything else is not used.
std::optional<AppDataFolderKind> app_data_folder_kind(std::string_view path);

// Up to 120 items, largest first. Progress 0.24-0.30, once per application (excluded
// ones too) and once per folder taken.
std::vector<CleanItem> collect_installed_app_caches(ScanContext& context);

}  // namespace pt
