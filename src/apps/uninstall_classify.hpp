#pragma once
// How a candidate path is judged: its kind, label and reason, the evidence tying it to
// the application, its pre-selection, and whether it is protected and why.
#include <optional>
#include <string>
#include <vector>

#include "apps/app_bundle_info.hpp"
#include "apps/reserved_folders.hpp"
#include "apps/uninstall_candidate.hpp"
#include "apps/uninstall_env.hpp"

namespace pt {

struct Prefs;

inline constexpr const char* kUninstallExcludedReason = "路径已被排除规则或白名单保护。";
inline constexpr const char* kUninstallLinkReason = "符号链接项目不会由卸载器自动处理。";
inline constexpr const char* kUninstallSystemReason =
    "系统级路径只做审查提示，需要用户或专门卸载器处理。";
inline constexpr const char* kUninstallOutOfRangeReason =
    "路径不在当前卸载器允许自动处理的用户数据范围内。";

struct UninstallClassification {
  std::string kind;
  std::vector<std::string> evidence;
  std::string reason;
  std::string label;
  bool default_selected = false;
  bool requires_confirmation = true;
  bool shared = false;
  Safety risk = Safety::careful;
  Confidence confidence = Confidence::medium;
};

// Up to three lines: the bundle identifier, vendor/product, the first name variant
// found in the lower-cased path text.
std::vector<std::string> collect_match_evidence(const std::string& path_text,
                                                const AppBundleInfo& app);

// "bundle", "receipt", "cask" and "system" are fixed; any other source is judged by
// the path text.
UninstallClassification classify_uninstall_path(const std::string& path_text,
                                                const std::string& path, const std::string& source,
                                                const AppBundleInfo& app);

// Why the path must not be moved automatically; none when it may. Containers of many
// applications' data (see ReservedFolders) are out of range, and a path holding an
// excluded or whitelisted one counts as excluded.
std::optional<std::string> uninstall_block_reason(const SystemRoots& roots, const std::string& path,
                                                  const Prefs* prefs,
                                                  const ReservedFolders& reserved);

UninstallCandidate make_uninstall_candidate(const UninstallEnv& env, const std::string& path,
                                            const std::string& source, const AppBundleInfo& app,
                                            const Prefs& prefs, const ReservedFolders& reserved);

}  // namespace pt
