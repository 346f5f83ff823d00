#pragma once
// One run over the action table: selection, the privilege gate, each action's check
// (and in an execution its change), one task per row in table order. A run never
// fails as a whole; every problem is that row's outcome.
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "system_optimization/action_environment.hpp"
#include "system_optimization/action_run_options.hpp"
#include "system_optimization/optimization_action.hpp"
#include "system_optimization/optimization_task.hpp"

namespace pt {

using TaskSelection = std::optional<std::set<std::string>>;

inline constexpr const char* kNotSelected = "未选择执行此优化项";
inline constexpr const char* kSudoNotAllowed = "需要管理员权限；本次执行未启用 sudo 操作";

// A dry run evaluates every row. An execution evaluates the rows the selection names
// by id or by task id ("zorv-" + id); no selection means every row, an empty one none,
// and a row not selected is skipped with kNotSelected. Where the platform has no
// maintenance programs, every other row is skipped unrun with kUnavailableOnPlatform.
// An action whose program passes its time limit ends there and fails with the
// time-out text (action_time_out).
std::vector<OptimizationTask> run_optimization_actions(std::span<const OptimizationAction> actions,
                                                       const TaskSelection& selection,
                                                       ActionRunOptions& options,
                                                       const MaintenanceEnv& env);

// The same over the built-in table.
std::vector<OptimizationTask> run_optimization_actions(const TaskSelection& selection,
                                                       ActionRunOptions& options,
                                                       const MaintenanceEnv& env);

}  // namespace pt
