/*
 * Lists a folder as joined paths, then narrows that list to what a stat can vouch for.
 */
#include "clean_plan/plan_listing.hpp"

#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"

namespace pt {

std::vector<std::string> folder_entries(const std::string& folder) {
  std::vector<std::string> out;
  auto listing = list_directory(folder, true, nullptr);
  for (const auto& entry : listing.entries) out.push_back(path_join(folder, entry.name));
  return out;
}

std::vector<std::string> existing_entries(const std::string& folder) {
  std::vector<std::string> out;
  for (auto& path : folder_entries(folder)) {
    // A failed stat drops the entry, so one that vanishes after the listing is skipped too.
    auto facts = walk_stat(path);
    if (facts.ok() && (facts.is_dir() || facts.is_file())) out.push_back(std::move(path));
  }
  return out;
}

}  // namespace pt
