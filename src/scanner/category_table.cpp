/*
 * Holds the fixed rows that describe the categories and the known application caches, and looks a
 * category up by id. Both tables are function-local statics, built on first use and shared by
 * reference afterwards, so callers may keep references to rows.
 */
#include "scanner/category_table.hpp"

#include <stdexcept>

namespace pt {

const std::array<CategoryAttributes, 6>& category_table() {
  // The rows hold string views into literals, which live as long as the program. The row order is
  // the building order, so moving a row changes more than its looks.
  static const std::array<CategoryAttributes, 6> kTable = {{
      {"system-cache", "系统缓存", "chip", "#ff9f43", Safety::safe,
       "这些是系统和框架生成的缓存。清理后 macOS 或应用会按需重建。"},
      {"app-cache", "应用缓存", "app", "#4f8cff", Safety::safe,
       "这些主要是常用应用的缓存和临时数据。首次重新打开应用时可能会稍慢。"},
      {"large-files", "大文件", "doc", "#c66bff", Safety::careful,
       "这些文件本身可能有价值，所以我只默认勾选超过 30 天没动过的项目。"},
      {"dev-data", "开发数据", "code", "#1abc9c", Safety::careful,
       "DerivedData、旧模拟器和包管理缓存通常可以重建。项目目录里的依赖会保守标记为需要确认。"},
      {"app-leftover", "已卸载残留", "trash", "#6c7a89", Safety::careful,
       "这些目录看起来不像当前已安装应用在使用。建议确认应用名后再清理。"},
      {"mail", "邮件附件", "mail", "#ffc857", Safety::careful,
       "扫描 macOS Mail 常见附件目录。若没有结果，可能需要完整磁盘访问权限。"},
  }};
  return kTable;
}

const CategoryAttributes& category_attributes(std::string_view id) {
  for (const auto& row : category_table())
    if (row.id == id) return row;
  // Ids come from code rather than from input, so a miss is reported as a programming error and
  // not as a result value.
  throw std::logic_error("unknown category id");
}

const std::array<KnownAppCache, 7>& known_app_caches() {
  // The paths keep their leading "~", so they need expanding before they can be used on disk.
  static const std::array<KnownAppCache, 7> kCaches = {{
      {"Chrome", "~/Library/Application Support/Google/Chrome/Default/Cache"},
      {"Slack", "~/Library/Application Support/Slack/Cache"},
      {"Code", "~/Library/Application Support/Code/Cache"},
      {"Spotify", "~/Library/Caches/com.spotify.client"},
      {"Figma", "~/Library/Application Support/Figma"},
      {"Notion", "~/Library/Application Support/Notion"},
      {"discord", "~/Library/Application Support/discord/Cache"},
  }};
  return kCaches;
}

}  // namespace pt
