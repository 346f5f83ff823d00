#pragma once
// The clean job's per-item checks, run right before the item is acted on: the removal
// pipeline with the clean job's steps and texts. A passing item is pinned (canonical
// path, device and inode) so the removal acts on exactly what was checked.
#include <cstdint>
#include <string>

#include "commands/clean/clean_request.hpp"
#include "lib/prefs.hpp"
#include "removal/removal_pipeline.hpp"
#include "scanner/clean_item.hpp"

namespace pt {

inline constexpr const char* kPathGone = "路径已不存在";
inline constexpr const char* kPathExcluded = "路径已被排除规则保护";
inline constexpr const char* kAppExcluded = "应用已被排除规则保护";
inline constexpr const char* kPathIsLink = "路径是符号链接，已跳过以避免越界清理";
inline constexpr const char* kPathInaccessible = "路径不可访问: {}";
inline constexpr const char* kPathOutsideRoots = "路径不在允许清理范围内";
inline constexpr const char* kRealPathOutsideRoots = "真实路径不在允许清理范围内";
inline constexpr const char* kMetadataUnreadable = "路径元数据读取失败: {}";
inline constexpr const char* kNoLongerAFile = "项目类型已变化，扫描时是文件候选";
inline constexpr const char* kRiskyNoDelete = "高风险项目不允许直接永久删除";
inline constexpr const char* kSizeNowZero = "路径大小已变化为 0，跳过清理";
inline constexpr const char* kTypeChanged = "项目类型已变化：扫描时 {}，当前 {}";
inline constexpr const char* kSizeGrew = "路径大小变化过大：扫描时 {}，当前 {}";
inline constexpr std::uint64_t kCleanSizeWalkCap = 120000;

// The clean job's texts, the act's included.
extern const RemovalTexts kCleanTexts;

struct CheckedCleanItem {
  std::uint64_t measured_size = 0;
  CheckedTarget target;
};

// The clean job's view of the pipeline: lossless path text, excluded path (also one
// inside the item, or by identity), excluded application, present, not a link,
// canonical, in an allowed root, canonical path strictly inside one, status readable,
// pinned, the pinned path not excluded nor the program's own data, file candidates
// still files, stored type label unchanged, no permanent delete of risky items, size
// not dropped to 0, size not grown beyond half again plus 1 MiB.
RemovalJob clean_removal_job(const Prefs& prefs, const CleanRoots& roots);
RemovalSubject clean_removal_subject(const CleanItem& item, CleanMode mode, const Prefs& prefs);

// The pipeline over one item; the measured size and the pinned target.

Result<CheckedCleanItem> check_clean_item(const CleanItem& item, CleanMode mode, const Prefs& prefs,
                                          const CleanRoots& roots, const RemovalHooks& hooks = {});

}  // namespace pt
