#pragma once
// The one-click job's per-item checks, run right before the item is acted on: the
// removal pipeline with the one-click job's steps and texts. A passing item is pinned
// (canonical path, device and inode) so the move acts on exactly what was checked.
#include <cstdint>
#include <string>

#include "clean_plan/deep_clean_plan.hpp"
#include "clean_plan/plan_environment.hpp"
#include "lib/prefs.hpp"
#include "removal/removal_pipeline.hpp"

namespace pt {

inline constexpr const char* kPlanPathProtected = "路径已被保护规则排除";
inline constexpr const char* kPlanPathGone = "路径已不存在";
inline constexpr const char* kPlanPathIsLink = "拒绝清理符号链接路径";
inline constexpr const char* kPlanPathInaccessible = "路径不可访问: {}";
inline constexpr const char* kPlanPathOutsideRoots = "路径不在允许清理范围内";
inline constexpr const char* kPlanSystemPath = "拒绝清理受保护系统路径";
inline constexpr const char* kPlanSizeNowZero = "路径大小已变化为 0，跳过清理";
inline constexpr const char* kPlanTrashFailed = "移入废纸篓失败: {}";
inline constexpr std::uint64_t kPlanSizeWalkCap = 160000;

// The one-click job's texts, the move's included.
extern const RemovalTexts kPlanTexts;

// The platform's Trash folder, as the planner and the job compare it.
struct TrashFolder {
  std::string path;
  std::string canonical;
};
TrashFolder trash_folder_of(const PlanEnvironment& env);

// The plan's Trash item: emptied, never moved.
bool is_trash_item(const DeepCleanItem& item, const TrashFolder& trash);

// The one-click job's view of the pipeline: path text present, without control
// characters, absolute, without ".."; not protected (by the plan, by the rules, by
// identity, or as a Trash folder or something in or around one, the plan's Trash item
// aside); present; not a link; canonical; path and canonical path in an allowed root,
// the canonical path strictly inside one; not in a system folder; pinned; the pinned
// path not protected nor the program's own data; size not dropped to 0.
RemovalJob plan_removal_job(const DeepCleanItem& item, const Prefs& prefs, const CleanRoots& roots,
                            const TrashFolder& trash, const PlanEnvironment& env);
RemovalSubject plan_removal_subject(const DeepCleanItem& item);

}  // namespace pt
