/*
 * Divides the start-up volume's used space into category sizes, a remainder and the free space.
 * collect_home_breakdown reads the volume, measures the paths of each category in table order and
 * hands the array to home_breakdown_from, which turns it into segments. The two are tied only by
 * index: sizes[i] belongs to categories()[i], so reordering the table changes what callers must
 * pass. Measured sizes may add up to more than the used figure, and are then shrunk in proportion.
 */
#include "zorv_overview/home_breakdown.hpp"

#include <cmath>
#include <limits>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/saturating.hpp"

namespace pt {
namespace {

struct Category {
  const char* id;
  const char* label;
  const char* color;
  std::vector<const char*> paths;  // "~/..." under the home folder, else fixed locations
  // Handed to path_size for each path separately, so it does not limit the category's total.
  std::uint64_t cap;
};

const std::array<Category, kHomeCategoryCount>& categories() {
  static const std::array<Category, kHomeCategoryCount> kCategories = {{
      {"system", "系统", "#6c7a89", {"/System", "/Library", "/usr", "/bin", "/sbin"}, 20000},
      {"apps", "应用程序", "#4f8cff", {"/Applications", "~/Applications"}, 30000},
      {"docs", "文稿", "#1abc9c", {"~/Documents", "~/Desktop", "~/Downloads"}, 30000},
      {"photos", "照片", "#ff7e5f", {"~/Pictures"}, 20000},
      {"media", "影音", "#c66bff", {"~/Movies", "~/Music"}, 20000},
      {"dev",
       "开发数据",
       "#ffc857",
       {"/opt/homebrew", "~/Developer", "~/Library/Developer", "~/.cargo", "~/.rustup", "~/.npm",
        "~/.pnpm-store", "~/.yarn", "~/.gradle", "~/go"},
       20000},
      {"cache",
       "缓存与日志",
       "#ff9f43",
       {"~/Library/Caches", "~/Library/Logs", "/private/var/folders"},
       20000},
  }};
  return kCategories;
}

std::uint64_t scaled(std::uint64_t size, double factor) {
  double v = std::trunc(static_cast<double>(size) * factor);
  // Written as a negation so that a value that is not a number also gives 0.
  if (!(v > 0)) return 0;
  // The literal rounds to 2^64 as a double, and converting that or anything larger to 64 bits
  // would be undefined.
  if (v >= 18446744073709551615.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(v);
}

}  // namespace

std::uint64_t sum_existing_path_sizes(const std::vector<std::optional<std::string>>& paths,
                                      std::uint64_t cap) {
  std::uint64_t sum = 0;
  for (const auto& p : paths) {
    if (!p || !path_exists(*p)) continue;
    // Saturates, since a wrapped sum would pass for a small category.
    sum = saturating_add(sum, path_size(*p, cap));
  }
  return sum;
}

std::optional<VolumeSpace> root_volume_space(const std::vector<MountedDisk>& disks) {
  const MountedDisk* disk = root_disk(disks);
  if (!disk) return std::nullopt;
  return VolumeSpace{disk->total, disk->available};
}

DiskUsage home_breakdown_from(const std::optional<VolumeSpace>& volume,
                              const std::array<std::uint64_t, kHomeCategoryCount>& sizes) {
  DiskUsage usage = disk_usage_from(volume);
  std::array<std::uint64_t, kHomeCategoryCount> parts = sizes;
  std::uint64_t sum = 0;
  for (auto s : parts) sum = saturating_add(sum, s);
  std::uint64_t other = 0;
  // sum is above 0 here, so the division is defined; with both at 0 the other branch runs, where
  // the subtraction cannot underflow. Used 100 with sizes 150 and 50 gives factor 0.5 and parts 75
  // and 25.
  if (usage.used < sum) {
    double factor = static_cast<double>(usage.used) / static_cast<double>(sum);
    for (auto& s : parts) s = scaled(s, factor);
  } else {
    other = usage.used - sum;
  }
  // Replaces any segments disk_usage_from made, while its used and free figures are kept and used
  // below.
  usage.breakdown.clear();
  for (std::size_t i = 0; i < kHomeCategoryCount; ++i) {
    const Category& c = categories()[i];
    if (parts[i] > 0)
      usage.breakdown.push_back(make_storage_segment(c.id, c.label, parts[i], c.color));
  }
  if (other > 0) usage.breakdown.push_back(make_storage_segment("other", "其他", other, "#aab2bd"));
  usage.breakdown.push_back(make_storage_segment("free", "可用空间", usage.free, "#d7dde5"));
  return usage;
}

DiskUsage collect_home_breakdown(SystemInfo& info, const SystemRoots& roots,
                                 const std::optional<std::string>& home) {
  std::optional<VolumeSpace> volume = root_volume_space(info.disks());
  std::array<std::uint64_t, kHomeCategoryCount> sizes{};
  for (std::size_t i = 0; i < kHomeCategoryCount; ++i) {
    std::vector<std::optional<std::string>> paths;
    for (const char* p : categories()[i].paths) {
      std::string_view text = p;
      if (text.starts_with("~/")) {
        // "~/Music" becomes "Music" joined to the home folder. Without a home folder the entry is
        // empty and adds nothing to the sum.
        paths.push_back(home ? std::optional(path_join(*home, text.substr(2))) : std::nullopt);
      } else {
        paths.push_back(roots.resolve(text));
      }
    }
    sizes[i] = sum_existing_path_sizes(paths, categories()[i].cap);
  }
  return home_breakdown_from(volume, sizes);
}

}  // namespace pt
