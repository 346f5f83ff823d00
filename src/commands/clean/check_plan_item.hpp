#pragma once
// The one-click job's per-item checks, run right before the item is acted on. The
// first failing check gives the item's failure text; a passing item is pinned
// (canonical path, device and inode) so the move acts on exactly what was checked.
#include <cstdint>
#include <string>

#include "clean_plan/deep_clean_plan.hpp"
#include "clean_plan/plan_environment.hpp"
#include "lib/prefs.hpp"
#include "removal/checked_target.hpp"
#include "removal/clean_roots.hpp"

namespace pt {

inline constexpr const char* kPlanPathProtected = "路径已被保护规则排除";
inline constexpr const char* kPlanPathGone = "路径已不存在";
inline constexpr const char* kPlanPathIsLink = "拒绝清理符号链接路径";
inline constexpr const char* kPlanPathInaccessible = "路径不可访问: ";
inline constexpr const char* kPlanPathOutsideRoots = "路径不在允许清理范围内";
inline constexpr const char* kPlanSystemPath = "拒绝清理受保护系统路径";
inline constexpr const char* kPlanSizeNowZero = "路径大小已变化为 0，跳过清理";
inline constexpr std::uint64_t kPlanSizeWalkCap = 160000;

struct CheckedPlanItem {
  std::uint64_t measured_size = 0;
  CheckedTarget target;
};

// The platform's Trash folder, as the planner and the job compare it.
struct TrashFolder {
  std::string path;
  std::string canonical;
};
TrashFolder trash_folder_of(const PlanEnvironment& env);

// The plan's Trash item: emptied, never moved.
bool is_trash_item(const DeepCleanItem& item, const TrashFolder& trash);

// Path text present, no control characters, absolute, no ".."; not protected (by the
// plan, by the rules, by identity, or as a Trash folder or something in or around
// one, the plan's Trash item aside); present; not a link itself; canonical form
// readable; path and canonical path in an allowed root, the canonical path strictly
// inside one; not a system location; size not dropped to 0.
Result<CheckedPlanItem> check_plan_item(const DeepCleanItem& item, const Prefs& prefs,
                                        const CleanRoots& roots, const TrashFolder& trash,
                                        const PlanEnvironment& env);

}  // namespace pt
