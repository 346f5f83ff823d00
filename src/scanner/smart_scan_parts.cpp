/*
 * Chooses the folders a scan starts from and shapes paths and categories for its log lines and
 * final list.
 */
#include "scanner/scan_paths.hpp"
#include "scanner/smart_scan.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"

namespace pt {
namespace {

// Order here is the order of the default roots. Some entries lie inside others, as
// Library/Caches/Yarn does in Library/Caches, and both are listed when both exist.
const char* const kSmartRootNames[] = {
    "Downloads",
    "Desktop",
    "Documents",
    "Movies",
    "Pictures",
    "Library/Caches",
    "Library/Application Support",
    ".cache",
    ".npm",
    ".bun/install/cache",
    ".yarn/berry/cache",
    "Library/pnpm",
    "Library/Caches/Yarn",
    "Library/Caches/pip",
    "Library/Caches/Homebrew",
    "Library/Containers/com.apple.mail/Data/Library/Mail Downloads",
    "Library/Mail Downloads",
};
}  // namespace

std::vector<std::string> resolve_scan_roots(const std::optional<std::vector<std::string>>& roots,
                                            const SystemRoots& system_roots) {
  std::vector<std::string> out;
  // A request naming only folders that no longer exist leaves this empty and falls through to the
  // defaults.
  if (roots) out = existing_expanded_paths(*roots);
  if (!out.empty()) return out;
  auto home = home_dir();
  // Without a home folder the list stays empty; the temp root is not tried either.
  if (!home) return out;
  for (const char* name : kSmartRootNames) {
    std::string path = path_join(*home, name);
    if (path_exists(path)) out.push_back(std::move(path));
  }
  std::string temp = system_roots.resolve(kSystemTempRoot);
  if (path_exists(temp)) out.push_back(std::move(temp));
  return out;
}

std::vector<std::string> display_path_list(const std::vector<std::string>& paths) {
  std::vector<std::string> out;
  out.reserve(paths.size());
  for (const auto& p : paths) out.push_back(display_path(p));
  return out;
}

void drop_empty_categories(std::vector<Category>& categories) {
  // Judged by count, not size: a category holding only zero-byte items stays.
  std::erase_if(categories, [](const Category& c) { return c.count == 0; });
}

Json category_log_summary(const std::vector<Category>& categories) {
  Json out = Json::array();
  for (const auto& c : categories) {
    Json entry = Json::object();
    entry["id"] = c.id;
    entry["size"] = c.size;
    entry["count"] = c.count;
    // The number of listed items, logged beside `count` because the two are separate fields.
    entry["items"] = c.items.size();
    out.push_back(std::move(entry));
  }
  return out;
}

}  // namespace pt
