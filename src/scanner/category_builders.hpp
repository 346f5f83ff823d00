#pragma once
// One entry point per category for the scan driver, each building the whole category
// as the driver's building steps say. An empty optional means the scan was cancelled
// at a cancellation point inside the category (the category is then discarded).
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_index.hpp"

namespace pt {

// Category ids in building order.
inline constexpr std::string_view kCategoryOrder[] = {"system-cache", "app-cache",    "large-files",
                                                      "dev-data",     "app-leftover", "mail"};

// The locations a category's start log line names.
std::vector<std::string> category_log_path_list(std::string_view category_id);

// "~/Library/Caches" and /private/var/folders in child mode (0.03-0.14), then presets.
std::optional<Category> build_system_cache_category(ScanContext& context);
// The seven known caches (0.14-0.24), the installed applications' caches (0.24-0.30),
// then presets.
std::optional<Category> build_app_cache_category(ScanContext& context);
// From the index (0.30-0.48).
Category build_large_files_category(const ScanIndex& index, ScanContext& context);
// "~/.cache" (0.48-0.54), then the developer folders of the index (0.54-0.70), presets.
Category build_dev_data_category(const ScanIndex& index, ScanContext& context);
// Its two parts: "~/.cache", which needs no index, then the rest.
Category build_dev_data_cache_part(ScanContext& context);
Category finish_dev_data_category(Category cache_part, const ScanIndex& index,
                                  ScanContext& context);
// Application Support folders no installed application claims (0.70-0.84).
Category build_app_leftover_category(const ScanIndex* index, ScanContext& context);
// Mail download folders (0.84-0.98).
Category build_mail_category(ScanContext& context);

// Large files, developer data and leftovers read the index when the scan has one.
bool category_reads_index(std::string_view category_id);
// The builder of `category_id`, one of kCategoryOrder; `index` may be null only for a
// category that does not need one (the leftovers then size their folders themselves).
std::optional<Category> build_category(std::string_view category_id, const ScanIndex* index,
                                       ScanContext& context);
// The builder of an index reader started before the index is ready: what needs no index
// first, then `wait_for_index()`; a null index (none is coming) drops the category.
std::optional<Category> build_category_awaiting_index(
    std::string_view category_id, const std::function<const ScanIndex*()>& wait_for_index,
    ScanContext& context);

}  // namespace pt
