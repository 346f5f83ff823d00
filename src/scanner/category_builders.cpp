/*
 * Assembles each scan category from its sources and picks the builder for a category id. Path
 * scans come first, items from other searches are appended, and presets follow last, because the
 * preset step skips paths that the category already holds. Builders that need the folder index
 * take it as an argument; one variant does index-free work first and then waits for it. Each
 * builder works within its own progress range, so the ranges have to stay in step with the
 * category order.
 */
#include "scanner/category_builders.hpp"

#include "scanner/app_leftovers.hpp"
#include "scanner/category_paths.hpp"
#include "scanner/clean_item_builder.hpp"
#include "scanner/dev_data.hpp"
#include "scanner/installed_app_caches.hpp"
#include "scanner/large_files.hpp"
#include "scanner/mail_attachments.hpp"

namespace pt {

// Builds text for the log and steers no scan, so a change to a builder's paths has to be repeated
// here. Ids without a listed location, such as "large-files", give an empty list.
std::vector<std::string> category_log_path_list(std::string_view id) {
  if (id == "system-cache") return {"~/Library/Caches", "/private/var/folders"};
  if (id == "app-cache") {
    std::vector<std::string> out;
    for (const auto& c : known_app_caches()) out.emplace_back(c.path);
    return out;
  }
  if (id == "dev-data") return {"~/.cache", "node_modules/.next/.nuxt/.turbo/etc"};
  if (id == "app-leftover") return {"~/Library/Application Support"};
  if (id == "mail")
    return {"~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads",
            "~/Library/Mail Downloads"};
  return {};
}

std::optional<Category> build_system_cache_category(ScanContext& ctx) {
  std::vector<std::string> paths = {"~/Library/Caches",
                                    ctx.system_roots.resolve("/private/var/folders")};
  Category c =
      scan_category_paths(category_attributes("system-cache"), paths, ctx, true, 0.03f, 0.14f);
  // A cancelled scan may have stopped halfway, so its partial result is dropped before any preset
  // is sized.
  if (ctx.cancelled()) return std::nullopt;
  add_preset_items(c, ctx.roots, ctx.exclusions, ctx.walk_threads);
  return c;
}

std::optional<Category> build_app_cache_category(ScanContext& ctx) {
  std::vector<std::string> paths;
  for (const auto& known : known_app_caches()) paths.emplace_back(known.path);
  Category c =
      scan_category_paths(category_attributes("app-cache"), paths, ctx, false, 0.14f, 0.24f);
  for (auto& item : collect_installed_app_caches(ctx)) c.items.push_back(std::move(item));
  if (ctx.cancelled()) return std::nullopt;
  // The installed applications' items were appended directly, which leaves the totals behind until
  // they are recomputed.
  recompute_category_totals(c);
  add_preset_items(c, ctx.roots, ctx.exclusions, ctx.walk_threads);
  return c;
}

Category build_large_files_category(const ScanIndex& index, ScanContext& ctx) {
  return collect_large_files(index, ctx);
}

// Runs the same two parts that the waiting variant runs separately, so both routes build the
// category from the same steps.
Category build_dev_data_category(const ScanIndex& index, ScanContext& ctx) {
  return finish_dev_data_category(build_dev_data_cache_part(ctx), index, ctx);
}

Category build_dev_data_cache_part(ScanContext& ctx) {
  return scan_category_paths(category_attributes("dev-data"), {"~/.cache"}, ctx, false, 0.48f,
                             0.54f);
}

Category finish_dev_data_category(Category c, const ScanIndex& index, ScanContext& ctx) {
  for (auto& item : scan_dev_data(index, ctx)) c.items.push_back(std::move(item));
  // Must follow the developer folders: a preset path that they already cover is then skipped
  // instead of listed twice.
  add_preset_items(c, ctx.roots, ctx.exclusions, ctx.walk_threads);
  recompute_category_totals(c);
  return c;
}

Category build_app_leftover_category(const ScanIndex* index, ScanContext& ctx) {
  return scan_app_leftovers(index, ctx);
}

Category build_mail_category(ScanContext& ctx) {
  return scan_mail_attachments(ctx);
}

// Has to agree with the dispatch in build_category, where large files and developer data
// dereference the index without a test.
bool category_reads_index(std::string_view id) {
  return id == "large-files" || id == "dev-data" || id == "app-leftover";
}

std::optional<Category> build_category(std::string_view id, const ScanIndex* index,
                                       ScanContext& ctx) {
  if (id == "system-cache") return build_system_cache_category(ctx);
  if (id == "app-cache") return build_app_cache_category(ctx);
  if (id == "large-files") return build_large_files_category(*index, ctx);
  if (id == "dev-data") return build_dev_data_category(*index, ctx);
  if (id == "app-leftover") return build_app_leftover_category(index, ctx);
  // The mail builder is the fallback, so an unknown id ends up here as well; callers must pass a
  // listed id.
  return build_mail_category(ctx);
}

std::optional<Category> build_category_awaiting_index(
    std::string_view id, const std::function<const ScanIndex*()>& wait_for_index,
    ScanContext& ctx) {
  std::optional<Category> cache_part;
  // Developer data is the one category with work that can be done before the index is ready.
  if (id == "dev-data") cache_part = build_dev_data_cache_part(ctx);
  const ScanIndex* index = wait_for_index();
  // This also discards a cache part already built, and leftovers too, although build_category
  // could make those without an index.
  if (!index) return std::nullopt;
  if (cache_part) return finish_dev_data_category(std::move(*cache_part), *index, ctx);
  return build_category(id, index, ctx);
}

}  // namespace pt
