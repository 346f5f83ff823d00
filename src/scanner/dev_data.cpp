/*
 * Picks dependency and build folders out of the shared index by exact name and makes clean items
 * of them. A first, sequential pass matches names, sizes the folders and does the counting and
 * reporting. A second pass builds the items in parallel from pointers into the index, and the list
 * is then cut to the largest.
 */
#include "scanner/dev_data.hpp"

#include <algorithm>
#include <set>

#include "scanner/clean_item_builder.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "util/parallel_for.hpp"
#include "util/text.hpp"

namespace pt {

std::optional<std::string> dev_dir_description(std::string_view name) {
  struct Row {
    std::initializer_list<std::string_view> names;
    const char* reason;
  };
  static const Row kRows[] = {
      {{"node_modules"}, "项目依赖目录，通常可以通过包管理器重新安装。"},
      {{"Pods"}, "CocoaPods 依赖目录，通常可以重新安装。"},
      {{".yarn", ".pnpm-store"}, "包管理器缓存或依赖数据，可以重新下载。"},
      {{".next", ".nuxt", ".vite", ".turbo", ".svelte-kit", ".parcel-cache"},
       "前端构建缓存，可以按需重新生成。"},
      {{"venv", ".venv"}, "Python 虚拟环境，通常可以按项目依赖重新创建。"},
      {{".tox", "__pycache__", ".mypy_cache", ".ruff_cache", ".pytest_cache"},
       "Python 缓存或测试产物，可以重新生成。"},
      {{"target"}, "Rust 编译产物，可以重新构建。"},
      {{".build"}, "Swift 或本地构建产物，可以重新生成。"},
      {{".gradle", ".m2"}, "构建工具缓存，清理前建议确认项目状态。"},
      {{".dart_tool"}, "Dart/Flutter 工具缓存，可以重新生成。"},
      {{"DerivedData"}, "Xcode 派生数据，可以重新生成。"},
  };
  for (const Row& row : kRows)
    for (auto n : row.names)
      if (n == name) return std::string(row.reason);
  return std::nullopt;
}

std::uint64_t index_path_size(const ScanIndex* index, const std::string& path, std::uint64_t cap) {
  WalkFacts facts = walk_stat(path);
  if (facts.is_file()) return facts.size;
  // Without an index, or when it holds no size for this exact path, control falls through to
  // path_size.
  if (index) {
    auto it = index->directory_sizes.find(path);
    if (it != index->directory_sizes.end()) return it->second;
  }
  return path_size(path, cap);
}

std::vector<CleanItem> scan_dev_data(const ScanIndex& index, ScanContext& ctx) {
  const std::string phase = "dev-data";
  // A found folder, counted and reported in walk order; its item is made afterwards.
  struct Found {
    const std::string* path;
    std::uint64_t size;
    std::string reason;
  };
  std::vector<Found> found;
  std::set<std::string> seen;
  const std::uint64_t total = index.entries.empty() ? 1 : index.entries.size();
  std::uint64_t n = 0;
  for (const ScanIndexEntry& e : index.entries) {
    if (!e.is_dir) continue;
    // Cancelling ends only the search: folders found so far still go through the second pass.
    if (ctx.cancelled()) break;
    // n counts directories while total counts all entries, so 600 folders among 1,000 entries end
    // at 600 of 1,000.
    ++n;
    float p = progress_along(0.54f, 0.16f, n, total);
    if (n % 300 == 0) ctx.report(phase, p, display_path(e.path));
    // Most folders are no developer folder: their name is looked at without splitting
    // the path. Every name the table knows is ASCII, so a match is valid UTF-8.
    auto reason = dev_dir_description(path_last_component(e.path));
    if (!reason) continue;
    // A path listed twice is sized and counted once, even if its first visit gave size 0.
    if (!seen.insert(e.path).second) continue;
    // The larger of the looked-up size and the entry's own wins, so a folder is dropped only when
    // both are 0.
    std::uint64_t size = std::max(index_path_size(&index, e.path, kDevDataSizeCap), e.size);
    if (size == 0) continue;
    ctx.counters.add_item(size);
    ctx.report(phase, p, display_path(e.path));
    found.push_back(Found{&e.path, size, std::move(*reason)});
  }
  // Each item reads its folder's facts and lists it: the folders are read side by side.
  std::vector<CleanItem> items(found.size());
  // Each call touches only found[i] and items[i], and items already has its full length, so the
  // writes need no lock.
  parallel_for(found.size(), ctx.walk_threads, [&](std::size_t i) {
    CleanItem item = make_clean_item(phase, *found[i].path, found[i].size, Safety::careful, false,
                                     "dev-data", std::nullopt);
    item.reason = std::move(found[i].reason);
    items[i] = std::move(item);
  });
  // The cut comes after the counting: 100 folders found leave at most 80 items, yet all 100 stay
  // in ctx.counters.
  keep_largest(items, kDevDataKept);
  return items;
}

}  // namespace pt
