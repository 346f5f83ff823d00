/*
 * Walks three fixed download folders, each clipped to the scan's roots, and turns the large files
 * found there into items. A walk result goes through the exclusion test, the cap, the error and
 * cancel tests and then the file tests; the counters change only for a file that passes them all.
 * Items gather across the folders and are cut to the largest at the end. After a cancel, what was
 * found so far is still returned.
 */
#include "scanner/mail_attachments.hpp"

#include <set>

#include "scanner/clean_item_builder.hpp"
#include "scanner/days_since.hpp"
#include "scanner/scan_paths.hpp"
#include "scanner/skipped_paths.hpp"
#include "util/app_paths.hpp"

namespace pt {

Category scan_mail_attachments(ScanContext& ctx) {
  static const std::vector<std::string> kFolders = {
      "~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads",
      "~/Library/Mail Downloads",
      "~/Library/Group Containers/group.com.apple.mail/Library/Mail Downloads",
  };
  const std::string phase = "mail";
  const auto& excluded = ctx.exclusions.excluded_paths;
  std::vector<CleanItem> items;
  std::set<std::string> seen;
  std::uint64_t n = 0;
  for (const auto& folder : kFolders) {
    if (ctx.cancelled()) break;
    for (const auto& root : clip_to_roots(expand_tilde(folder), ctx.roots)) {
      if (ctx.cancelled()) break;
      if (is_path_excluded(excluded, root) || !path_exists(root)) continue;
      WalkSpec spec;
      spec.roots = {root};
      // Keeps the walk out of excluded folders. The visitor tests the path again before it counts,
      // so an excluded result uses up none of the cap.
      spec.plan = [&excluded](const std::string& path, std::string_view, bool) {
        return is_path_excluded(excluded, path) ? DirPlan{DirPlanKind::kSkip, 0} : DirPlan{};
      };
      // Starts at zero for each clipped root and counts errors too, while `n` runs on across the
      // roots for the progress.
      std::uint64_t results = 0;
      // The walk is at most 20,000 results: the sequential walk is enough.
      walk_tree_sequential(spec, [&](const WalkItem& item) {
        const std::string& path = *item.path;
        if (is_path_excluded(excluded, path)) return WalkAction::kSkipChildren;
        if (results >= kMailWalkResults) return WalkAction::kEndRoot;
        ++results;
        if (item.is_error()) {
          if (is_permission_error(item.error)) record_skipped_path(ctx.diagnostics, path);
          return WalkAction::kContinue;
        }
        if (ctx.cancelled()) return WalkAction::kStop;
        ++n;
        // 60,000 is three folders of 20,000 results, spread over 0.84 to 0.98.
        float p = progress_along(0.84f, 0.14f, n, 60000);
        if (n % 100 == 0) ctx.report(phase, p, display_path(path));
        if (!item.listed_file()) return WalkAction::kContinue;
        if (!item.facts.ok()) {
          if (is_permission_error(item.facts.error)) record_skipped_path(ctx.diagnostics, path);
          return WalkAction::kContinue;
        }
        if (!item.facts.is_file() || item.facts.size < kMailMinSize) return WalkAction::kContinue;
        std::string shown = display_path(path);
        // Overlapping roots can reach a file twice; stopping here keeps its size from being
        // counted again.
        if (!seen.insert(shown).second) return WalkAction::kContinue;
        ctx.counters.add_item(item.facts.size);
        ctx.report(phase, p, shown);
        // A file modified exactly 30 days ago is not selected, one of 31 days is.
        CleanItem entry =
            make_clean_item(phase, path, item.facts.size, Safety::careful,
                            days_since_modified(item.facts) > 30, "mail-attachment", "Apple Mail");
        entry.reason = kMailReason;
        items.push_back(std::move(entry));
        return WalkAction::kContinue;
      });
    }
  }
  // The counters still include the files dropped here.
  keep_largest(items, kMailItemsKept);
  return make_category(category_attributes(phase), std::move(items));
}

}  // namespace pt
