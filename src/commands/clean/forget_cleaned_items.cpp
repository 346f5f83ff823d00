/*
 * Collects the paths of the removed items and hands them to the scanner's forget step in one call.
 */
#include "commands/clean/forget_cleaned_items.hpp"

#include "scanner/forget_removed_items.hpp"

namespace pt {

void forget_cleaned_items(const AppContext& ctx, const std::vector<CleanHistoryItem>& removed) {
  // Without an app state there are no scan results to update.
  if (removed.empty() || !ctx.state) return;
  std::vector<std::string> paths;
  paths.reserve(removed.size());
  for (const auto& item : removed) paths.push_back(item.path);
  forget_removed_items(*ctx.state->scan_results, paths);
}

}  // namespace pt
