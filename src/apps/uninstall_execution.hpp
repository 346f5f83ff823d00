#pragma once
// Carrying out an uninstall: the plan rebuilt from disk, the selection checked against
// it, every selected path checked again and moved to the Trash (never deleted).
#include <cstdint>
#include <string>
#include <vector>

#include "apps/reserved_folders.hpp"
#include "apps/uninstall_candidate.hpp"
#include "apps/uninstall_env.hpp"
#include "lib/clean_history_records.hpp"
#include "removal/removal_pipeline.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace pt {

struct Prefs;

struct ExecuteUninstallPlanRequest {
  std::string app_path;
  std::vector<std::string> selected_item_ids;
};

struct UninstallFailure {
  UninstallItem item;
  std::string error;
};

struct UninstallResult {
  std::vector<UninstallItem> removed_items;
  std::vector<UninstallFailure> failed_items;
  std::uint64_t freed_bytes = 0;
};

struct UninstallOutcome {
  UninstallResult result;
  CleanHistoryEntry history;  // kind "uninstall", already stored in the history
};

inline constexpr const char* kUninstallUnknownItems = "卸载计划包含未知项目: ";
inline constexpr const char* kUninstallExcludedAtRun = "路径已被排除规则或白名单保护";
inline constexpr const char* kUninstallLinkRefused = "拒绝删除符号链接项目";
inline constexpr const char* kUninstallSystemRefused = "拒绝删除受保护系统路径";
inline constexpr const char* kUninstallOutOfRange = "路径不在允许卸载清理范围内";
inline constexpr const char* kUninstallTrashFailed = "移入废纸篓失败: {}";

// The uninstaller's texts, the move's included.
extern const RemovalTexts kUninstallTexts;

// The uninstaller's view of the removal pipeline: path text valid; not protected by the
// plan (its reason); not excluded or whitelisted (also inside, or by identity); not a
// link; canonical; not in a system folder; an application bundle in an applications
// folder, or in the user's data folders and not a folder holding many applications'
// data; pinned; the pinned path not excluded nor the program's own data.
RemovalJob uninstall_removal_job(const UninstallEnv& env, const Prefs& prefs,
                                 const ReservedFolders& reserved);

// One selected candidate through the pipeline, then moved to the Trash: true when
// moved, false when its path is gone (passed over), or the failure text.
Result<bool> move_uninstall_candidate(const UninstallEnv& env, const UninstallCandidate& c,
                                      const Prefs& prefs, const ReservedFolders& reserved,
                                      const RemovalHooks& hooks = {});

// Object form only: "appPath" (text) and "selectedItemIds" (list of texts).
Result<ExecuteUninstallPlanRequest> read_execute_uninstall_request(const Json& value);

// An error (a path check of the plan, or unknown ids) means nothing was moved. Otherwise
// the job stores its history entry (kept for the preferences' keepHistoryDays); an
// entry that cannot be stored is logged.
Result<UninstallOutcome> run_uninstall_job(const UninstallEnv& env,
                                           const ExecuteUninstallPlanRequest& request,
                                           const Prefs& prefs, const RemovalHooks& hooks = {});

Json uninstall_result_to_json(const UninstallResult& result);

}  // namespace pt
