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

inline constexpr std::uint64_t kPlanSizeWalkCap = 160000;

// The one-click job's texts: the pipeline's defaults, but for these.
inline constexpr RemovalTexts kPlanTexts = removal_texts({
    .excluded = kRemovalPathProtected,
    .link = "拒绝清理符号链接路径",
    .real_outside_roots = kRemovalOutsideRoots,
    .act_failed = "移入废纸篓失败: {}",
});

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
