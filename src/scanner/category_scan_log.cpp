/*
 * Builds the JSON context of the log lines around a category scan and sends them to the backend
 * log under one target. The start line carries the locations and the finish line the totals with a
 * few sample items. Both share the scan id, which ties the lines of one scan together.
 */
#include "scanner/category_scan_log.hpp"

#include <algorithm>

#include "lib/log_files.hpp"
#include "util/app_paths.hpp"

namespace pt {

void log_scan_smart(std::string_view level, std::string_view message,
                    const Json& context) noexcept {
  log_backend(level, "scan.smart", message, context);
}

void log_category_scan_started(const std::string& scan_id, std::string_view category_id,
                               const std::vector<std::string>& roots,
                               const std::vector<std::string>& path_list) noexcept {
  // Building the JSON allocates and may throw; in a `noexcept` function an escaping exception
  // would end the process, so the line is dropped instead.
  try {
    Json shown = Json::array();
    // Roots are logged in display form, while the rules below go out unchanged.
    for (const auto& r : roots) shown.push_back(display_path(r));
    Json context = Json::object();
    context["category"] = category_id;
    context["roots"] = std::move(shown);
    context["rules"] = path_list;
    context["scanId"] = scan_id;
    log_scan_smart("info", "Category scan started: " + std::string(category_id), context);
  } catch (...) {
  }
}

void log_category_scan_finished(const std::string& scan_id, const Category& category,
                                std::uint64_t files_so_far, std::uint64_t bytes_so_far) noexcept {
  try {
    Json samples = Json::array();
    // At most five samples keep the line short: a category of 7 items logs 5 of them but still
    // reports 7 under "items", and an empty one logs an empty array.
    for (std::size_t i = 0; i < std::min<std::size_t>(5, category.items.size()); ++i) {
      const CleanItem& item = category.items[i];
      Json s = Json::object();
      s["id"] = item.id;
      s["name"] = item.name;
      s["path"] = item.path;
      s["safety"] = safety_to_json(item.safety);
      s["selected"] = item.selected;
      s["size"] = item.size;
      samples.push_back(std::move(s));
    }
    Json context = Json::object();
    // The running figures passed in by the caller, as opposed to "count" and "size", which belong
    // to this category alone.
    context["bytesFoundSoFar"] = bytes_so_far;
    context["category"] = category.id;
    context["count"] = category.count;
    context["filesScannedSoFar"] = files_so_far;
    context["items"] = category.items.size();
    context["sampleItems"] = std::move(samples);
    context["scanId"] = scan_id;
    context["size"] = category.size;
    log_scan_smart(category.items.empty() ? "debug" : "info",
                   "Category scan finished: " + category.id, context);
  } catch (...) {
  }
}

}  // namespace pt
