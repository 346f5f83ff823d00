#pragma once
// The two log lines written for every category a scan builds (target "scan.smart").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scanner/scan_result.hpp"

namespace pt {

void log_scan_smart(std::string_view level, std::string_view message, const Json& context) noexcept;

// `path_list` is the category's list of locations, logged as given.
void log_category_scan_started(const std::string& scan_id, std::string_view category_id,
                               const std::vector<std::string>& roots,
                               const std::vector<std::string>& path_list) noexcept;
// Info with items, debug without.
void log_category_scan_finished(const std::string& scan_id, const Category& category,
                                std::uint64_t files_so_far, std::uint64_t bytes_so_far) noexcept;

}  // namespace pt
