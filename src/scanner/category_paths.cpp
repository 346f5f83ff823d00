/*
 * Turns listed paths and presets into sized items of a category. Paths are expanded, clipped to
 * the scan's roots and filtered by the exclusions before anything is measured. A listed folder
 * either becomes one item or, in child mode, gives one item per entry. Sizes are computed in
 * parallel into slots fixed beforehand, and items are then created one after another, so their
 * order doesn't depend on thread timing. Presets are added to an existing category and skip paths
 * it already contains.
 */
#include "scanner/category_paths.hpp"

#include <dirent.h>

#include <cerrno>
#include <memory>
#include <set>

#include "scanner/clean_item_builder.hpp"
#include "scanner/clean_presets.hpp"
#include "scanner/scan_paths.hpp"
#include "scanner/skipped_paths.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "util/parallel_for.hpp"
#include "util/path_size_parallel.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// The first known application whose lower-cased name the lower-cased path contains.
std::optional<std::string> known_app_in_path(const std::string& path) {
  // Both sides are lower-cased, so case doesn't matter. The name may occur anywhere in the path,
  // and list order decides when several names fit.
  std::string lower = unicode_lower(lossy_utf8(path));
  for (const auto& app : known_app_caches())
    if (lower.find(unicode_lower(app.name)) != std::string::npos) return std::string(app.name);
  return std::nullopt;
}

// An error of 0 with no names means an empty folder; a non-zero error means that it couldn't be
// opened.
struct ChildListing {
  int error = 0;
  std::vector<std::string> names;
};

// Up to `limit` entry names, in the order the system lists them (links followed at
// the folder itself).
ChildListing first_children(const std::string& dir, std::size_t limit) {
  ChildListing out;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  if (!d) {
    // Saved at once, before another call can overwrite errno.
    out.error = errno;
    return out;
  }
  while (out.names.size() < limit) {
    struct dirent* e = ::readdir(d.get());
    if (!e) break;
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    out.names.emplace_back(n);
  }
  return out;
}

}  // namespace

Category scan_category_paths(const CategoryAttributes& category,
                             const std::vector<std::string>& paths, ScanContext& ctx,
                             bool child_mode, float start, float end) {
  std::vector<CleanItem> items;
  std::uint64_t work = 0;
  // An estimate made before anything is listed: two paths in child mode count as twice
  // kChildEntriesPerFolder, so folders with fewer entries leave the progress short of `end`.
  std::uint64_t total = paths.size() * (child_mode ? kChildEntriesPerFolder : 1);
  const std::string phase(category.id);
  const std::string kind = category_kind(category.id);
  auto progress = [&] { return progress_along(start, end - start, work, total); };

  for (const auto& listed : paths) {
    if (ctx.cancelled()) break;
    for (const auto& path : clip_to_roots(expand_tilde(listed), ctx.roots)) {
      if (ctx.cancelled()) break;
      WalkFacts facts = walk_stat(path);
      // Missing and excluded paths are dropped silently and don't advance the progress.
      if (!facts.ok() || is_path_excluded(ctx.exclusions.excluded_paths, path)) continue;
      if (child_mode && facts.is_dir()) {
        ChildListing listing = first_children(path, kChildEntriesPerFolder);
        if (listing.error) {
          // Only a permission failure is recorded for the user; other errors, such as a folder
          // that has just vanished, merely skip the path.
          if (is_permission_error(listing.error)) record_skipped_path(ctx.diagnostics, path);
          continue;
        }
        // Sized at once (they are independent walks); the items and events below
        // still come one child after another, in listing order.
        std::vector<std::uint64_t> sizes(listing.names.size(), 0);
        // Each call writes only its own slot of a vector that is already full size, so no lock is
        // needed. Excluded children and those reached after cancellation keep size 0.
        parallel_for(listing.names.size(), ctx.walk_threads, [&](std::size_t i) {
          std::string child = path_join(path, listing.names[i]);
          if (ctx.cancelled() || is_path_excluded(ctx.exclusions.excluded_paths, child)) return;
          sizes[i] = path_size(child, kChildSizeCap);
        });
        for (std::size_t i = 0; i < listing.names.size(); ++i) {
          if (ctx.cancelled()) break;
          // Counted before the exclusion test, so excluded children move the progress too.
          ++work;
          std::string child = path_join(path, listing.names[i]);
          if (is_path_excluded(ctx.exclusions.excluded_paths, child)) continue;
          std::uint64_t size = sizes[i];
          // Nothing to reclaim, or nothing measured: the path is reported as progress but gives no
          // item.
          if (size == 0) {
            ctx.report(phase, progress(), display_path(child));
            continue;
          }
          ctx.counters.add_item(size);
          ctx.report(phase, progress(), display_path(child));
          items.push_back(
              make_clean_item(category.id, child, size, category.safety, true, kind, std::nullopt));
        }
        continue;
      }
      // Reached by plain listed paths, and in child mode by a path that isn't a folder.
      ++work;
      std::uint64_t size = path_size_parallel(path, kListedPathSizeCap, ctx.walk_threads);
      if (size == 0) {
        ctx.report(phase, progress(), display_path(path));
        continue;
      }
      ctx.counters.add_item(size);
      ctx.report(phase, progress(), display_path(path));
      auto app = known_app_in_path(path);
      if (app && is_app_excluded(ctx.exclusions.excluded_app_names, *app)) continue;
      // Here an item is preselected only when its category is safe, whereas child mode preselects
      // its items regardless.
      items.push_back(make_clean_item(category.id, path, size, category.safety,
                                      category.safety == Safety::safe, kind, app));
    }
  }
  return make_category(category, std::move(items));
}

void add_preset_items(Category& category, const std::vector<std::string>& roots,
                      const ScanExclusions& exclusions, unsigned threads) {
  // `row` points into the preset list, which must therefore stay alive until the items are built.
  struct Found {
    const CleanPreset* row;
    std::string path;
  };
  std::vector<Found> found;
  std::set<std::string> seen;
  for (const auto& item : category.items) seen.insert(item.path);
  for (const CleanPreset& row : clean_presets()) {
    if (row.group != category.id) continue;
    if (is_app_excluded(exclusions.excluded_app_names, row.title, row.id)) continue;
    for (const auto& expanded : expand_home_patterns(row.paths)) {
      for (auto& path : clip_to_roots(expanded, roots)) {
        if (is_path_excluded(exclusions.excluded_paths, path)) continue;
        // The set starts with the category's own items, so a preset can't repeat one of them, and
        // of two presets naming the same path the first in the list wins.
        if (!seen.insert(display_path(path)).second) continue;
        found.push_back(Found{&row, std::move(path)});
      }
    }
  }
  // Sized at once; the items still follow in preset order.
  std::vector<std::uint64_t> sizes(found.size(), 0);
  parallel_for(found.size(), threads,
               [&](std::size_t i) { sizes[i] = path_size(found[i].path, kPresetSizeCap); });
  for (std::size_t i = 0; i < found.size(); ++i) {
    const CleanPreset& row = *found[i].row;
    const std::string& path = found[i].path;
    std::uint64_t size = sizes[i];
    if (size == 0) continue;
    Safety safety = preset_safety(row);
    CleanItem item = make_clean_item(category.id, path, size, safety, safety == Safety::safe,
                                     "zorv-preset", row.title);
    // A preset with several path patterns needs the last path component to tell its items apart:
    // title "Logs" and path "/a/old" give "Logs · old". The preset id stands in when that
    // component is unusable as text.
    if (row.paths.size() == 1) {
      item.name = row.title;
    } else {
      std::string leaf = path_file_name(path);
      bool usable = !leaf.empty() && leaf != "/" && is_valid_utf8(leaf);
      item.name = row.title + " · " + (usable ? leaf : row.id);
    }
    item.reason = row.description + " (" + row.internal_risk + ")";
    category.items.push_back(std::move(item));
  }
  // Runs even when no preset was added, so items that the caller appended beforehand are counted
  // as well.
  recompute_category_totals(category);
}

}  // namespace pt
