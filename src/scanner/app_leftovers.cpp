/*
 * Finds folders in Application Support that look abandoned. The scan first turns the installed
 * applications into name keys and gathers the data paths that must be spared; both have to be
 * complete before the first candidate is judged. Each candidate then runs through a chain of tests
 * in LeftoverSearch, which keeps the seen paths and accepted items across the clipped folders. The
 * accepted items are finally cut down to the largest ones.
 */
#include "scanner/app_leftovers.hpp"

#include <dirent.h>

#include <memory>
#include <set>

#include "apps/app_data_paths.hpp"
#include "scanner/app_name_keys.hpp"
#include "scanner/clean_item_builder.hpp"
#include "scanner/dev_data.hpp"
#include "scanner/scan_paths.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/path_parts.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::string_view kIgnoredBundleParts[] = {"client",   "helper",      "desktop",
                                                    "electron", "application", "applications"};

// Holds references to the context, keys and protected paths, so the caller's objects must outlive
// the search.
struct LeftoverSearch {
  const ScanIndex* index;
  ScanContext& ctx;
  const std::vector<InstalledAppKeys>& keys;
  const std::vector<std::string>& protected_paths;
  std::set<std::string> seen;
  std::vector<CleanItem> items;

  // Works in both directions: with ".../Sample/Data" protected, the candidate ".../Sample" is
  // spared too, because removing it would take the protected folder along.
  bool is_protected(const std::string& path) const {
    for (const auto& p : protected_paths)
      if (path_equal_or_under(path, p) || path_equal_or_under(p, path)) return true;
    return false;
  }

  // The candidate is passed over at the first test that fails.
  void evaluate_leftover_candidate(const std::string& path, float progress) {
    if (!seen.insert(lossy_utf8(path)).second) return;
    if (is_path_excluded(ctx.exclusions.excluded_paths, path)) return;
    if (is_protected(path)) return;
    auto parts = path_components(path);
    if (parts.empty() || parts.back() == "/" || !is_valid_utf8(parts.back())) return;
    std::string name(parts.back());
    if (name.starts_with(".")) return;
    if (is_app_excluded(ctx.exclusions.excluded_app_names, name, name)) return;
    if (belongs_to_installed_app(name, keys)) return;
    // Sizing comes after the name and path tests because it can mean walking the whole folder. A
    // missing index is allowed and leads to such a walk.
    std::uint64_t size =
        index ? index_path_size(index, path, kLeftoverSizeCap) : path_size(path, kLeftoverSizeCap);
    if (size < kLeftoverMinSize) return;
    ctx.counters.add_item(size);
    ctx.report("app-leftover", progress, display_path(path));
    items.push_back(
        make_clean_item("app-leftover", path, size, Safety::careful, false, "app-leftover", name));
  }
};

// `ok` is false only when the folder can't be opened, which tells an unreadable folder from an
// empty one. The dot entries don't count towards `limit`.
std::vector<std::string> first_entries(const std::string& dir, std::size_t limit, bool& ok) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> d(::opendir(dir.c_str()), ::closedir);
  ok = d != nullptr;
  if (!d) return names;
  while (names.size() < limit) {
    struct dirent* e = ::readdir(d.get());
    if (!e) break;
    std::string_view n = e->d_name;
    if (n == "." || n == "..") continue;
    names.emplace_back(n);
  }
  return names;
}

}  // namespace

InstalledAppKeys installed_app_keys(const AppBundleInfo& app) {
  InstalledAppKeys k;
  push_app_name_key(k.name_keys, app.displayName);
  if (auto stem = path_file_stem(app.path)) push_app_name_key(k.name_keys, *stem);
  k.bundle_id = ascii_lower(app.bundleId);
  std::size_t start = 0;
  // The last part has no dot after it, so its end is set to the string's size and `start` then
  // passes the size, which ends the loop. An empty identifier makes one pass and adds no key.
  while (start <= k.bundle_id.size()) {
    std::size_t dot = k.bundle_id.find('.', start);
    if (dot == std::string::npos) dot = k.bundle_id.size();
    std::string_view part(k.bundle_id.data() + start, dot - start);
    std::string key = app_name_key(part);
    bool ignored = false;
    for (auto w : kIgnoredBundleParts) ignored = ignored || key == w;
    // Short and generic parts would claim unrelated folders. "org.sample.Editor.helper" yields
    // "sample" and "editor": "org" has only three characters and "helper" is on the ignored list.
    if (key.size() > 3 && !ignored) push_app_name_key(k.bundle_id_keys, key);
    start = dot + 1;
  }
  return k;
}

bool belongs_to_installed_app(std::string_view name, const std::vector<InstalledAppKeys>& keys) {
  std::string lower = ascii_lower(name);
  if (lower == "apple" || (lower.size() >= 10 && lower.starts_with("com.apple."))) return true;
  std::string key = app_name_key(name);
  if (key.empty()) return false;
  for (const auto& app : keys) {
    // A name key of four or more characters also matches as a prefix, so "editor" claims "Editor
    // Backup". Shorter keys must match exactly, or "abc" would claim "abcdef".
    for (const auto& nk : app.name_keys)
      if (nk == key || (nk.size() > 3 && key.starts_with(nk))) return true;
    const std::string& id = app.bundle_id;
    if (!id.empty()) {
      if (id == lower) return true;
      // The character after the identifier must be a separator: "org.sample.app" claims
      // "org.sample.app.helper" but not "org.sample.apple".
      if (lower.size() > id.size() && lower.starts_with(id)) {
        char next = lower[id.size()];
        if (next == '.' || next == '-' || next == '_') return true;
      }
    }
    // Identifier parts match whole keys only: "sample" claims "Sample" but not "Sample Tools".
    for (const auto& bk : app.bundle_id_keys)
      if (bk == key) return true;
  }
  return false;
}

Category scan_app_leftovers(const ScanIndex* index, ScanContext& ctx) {
  const CategoryAttributes& attrs = category_attributes("app-leftover");
  auto home = home_dir();
  if (!home) {
    return make_category(attrs.id, attrs.label, attrs.icon, attrs.color, attrs.safety, "", {});
  }
  const std::string support = path_join(*home, "Library/Application Support");
  auto apps = ctx.installed_apps();
  std::vector<InstalledAppKeys> keys;
  for (const auto& app : apps) keys.push_back(installed_app_keys(app));
  std::vector<std::string> protected_paths;
  for (const auto& app : apps)
    for (auto& p : find_app_data_paths(ctx.system_roots, app.bundleId, app.displayName))
      protected_paths.push_back(std::move(p));
  // The program's own data folder is never a leftover, bundle installed or not.
  if (auto own = app_data_dir()) protected_paths.push_back(*own);
  sort_paths(protected_paths);

  LeftoverSearch search{index, ctx, keys, protected_paths, {}, {}};
  std::uint64_t n = 0;
  for (const auto& clipped : clip_to_roots(support, ctx.roots)) {
    // Cancelling ends the search, but the items found so far still go into the returned category.
    if (ctx.cancelled()) break;
    // The support folder itself contributes its entries as candidates; any other clipped path is a
    // single candidate.
    if (path_equal(clipped, support) && walk_stat(clipped).is_dir()) {
      bool listed = false;
      auto names = first_entries(clipped, kLeftoverEntries, listed);
      if (!listed) continue;
      for (const auto& name : names) {
        if (ctx.cancelled()) break;
        ++n;
        search.evaluate_leftover_candidate(path_join(clipped, name),
                                           progress_along(0.70f, 0.14f, n, kLeftoverEntries));
      }
    } else {
      ++n;
      search.evaluate_leftover_candidate(clipped, progress_along(0.70f, 0.14f, n, 1));
    }
  }
  // The counters were raised for each accepted candidate, so they can count more items than the
  // category keeps.
  keep_largest(search.items, kLeftoversKept);
  return make_category(attrs, std::move(search.items));
}

}  // namespace pt
