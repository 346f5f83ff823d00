#pragma once
// The review list of one uninstall: every path attributed to the application, each a
// candidate with its size, risk, evidence and pre-selection.
#include <cstdint>
#include <string>
#include <vector>

#include "apps/uninstall_candidate.hpp"
#include "apps/uninstall_env.hpp"
#include "util/json.hpp"
#include "util/result.hpp"

namespace pt {

struct Prefs;

struct UninstallPlan {
  std::string app_path;
  std::string display_name;
  std::string bundle_id;
  std::string version;
  std::uint64_t bundle_size_bytes = 0;
  std::uint64_t data_bytes = 0;
  std::uint64_t total_selected_bytes = 0;
  std::vector<UninstallCandidate> candidates;
};

inline constexpr const char* kNotAnAppBundle = "只能卸载 .app 应用包";
inline constexpr const char* kAppPathInaccessible = "应用路径不可访问: ";
inline constexpr const char* kSystemAppRefused = "系统内置应用不能通过这里卸载";
inline constexpr const char* kOutsideAppFolders =
    "只允许卸载 /Applications 或 ~/Applications 下的应用";

// The path checks' texts, in their order; the application path's canonical form must
// lie inside an allowed applications folder (allowed_app_folders), not nested in
// another bundle. The installed-application list shows only what passes here.
Status check_uninstall_app_path(const SystemRoots& roots, const std::string& app_path);

// Reads only; sizes through the environment's programs.
Result<UninstallPlan> build_uninstall_plan(const UninstallEnv& env, const std::string& app_path,
                                           const Prefs& prefs);

Json uninstall_plan_to_json(const UninstallPlan& plan);

}  // namespace pt
