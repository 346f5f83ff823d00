#pragma once
// The clean job's per-item checks, run right before the item is acted on. The first
// failing check gives the item's failure text; passing items are pinned (canonical
// path, device and inode) so the removal acts on exactly what was checked.
#include <cstdint>
#include <string>

#include "commands/clean/clean_request.hpp"
#include "lib/prefs.hpp"
#include "removal/checked_target.hpp"
#include "removal/clean_roots.hpp"
#include "scanner/clean_item.hpp"

namespace pt {

inline constexpr const char* kPathGone = "路径已不存在";
inline constexpr const char* kPathExcluded = "路径已被排除规则保护";
inline constexpr const char* kAppExcluded = "应用已被排除规则保护";
inline constexpr const char* kPathIsLink = "路径是符号链接，已跳过以避免越界清理";
inline constexpr const char* kPathInaccessible = "路径不可访问: ";
inline constexpr const char* kPathOutsideRoots = "路径不在允许清理范围内";
inline constexpr const char* kRealPathOutsideRoots = "真实路径不在允许清理范围内";
inline constexpr const char* kMetadataUnreadable = "路径元数据读取失败: ";
inline constexpr const char* kNoLongerAFile = "项目类型已变化，扫描时是文件候选";
inline constexpr const char* kRiskyNoDelete = "高风险项目不允许直接永久删除";
inline constexpr const char* kSizeNowZero = "路径大小已变化为 0，跳过清理";
inline constexpr std::uint64_t kCleanSizeWalkCap = 120000;

struct CheckedCleanItem {
  std::uint64_t measured_size = 0;
  CheckedTarget target;
};

// The check order: path present (and its text not lossy); not excluded (also when an
// excluded path lies inside the item, or matches by identity); application not
// excluded; not a link itself; canonical form readable; path in an allowed root;
// canonical path strictly inside an allowed root; status readable; the pinned
// canonical path not excluded either, nor holding or lying in the program's own data
// folder; file candidates still files; stored type label unchanged; no permanent
// delete of risky items; size not dropped to 0; size not grown beyond half again plus
// 1 MiB.
Result<CheckedCleanItem> check_clean_item(const CleanItem& item, CleanMode mode, const Prefs& prefs,
                                          const CleanRoots& roots, const RemovalHooks& hooks = {});

// The largest measured size check 13 accepts for a scanned size (0: no limit).
std::uint64_t clean_size_limit(std::uint64_t scanned);

}  // namespace pt
