/*
 * Judges one path for the uninstaller. The classifier picks kind, label, risk and pre-selection
 * from the source and the path text; the block check looks at the disk, the preferences and the
 * reserved folders for a reason not to move it. make_uninstall_candidate runs both, and a block
 * reason overrides the classifier's pre-selection and confirmation. Text matching works on lossy
 * UTF-8 in lower case, while the disk checks take the path's own bytes.
 */
#include "apps/uninstall_classify.hpp"

#include <sys/stat.h>

#include "apps/app_names.hpp"
#include "apps/path_guards.hpp"
#include "apps/uninstall_size.hpp"
#include "lib/prefs.hpp"
#include "removal/excluded_paths_at_removal.hpp"
#include "util/path_parts.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

// ASCII only: a byte of a multi-byte UTF-8 character counts as a boundary.
bool is_ascii_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// `needle` occurs in `name` with no letter or digit right before or after it, so
// com.foo.app does not claim com.foo.application.
bool contains_at_boundary(const std::string& name, const std::string& needle) {
  // find reports an empty needle at position 0, which could pass as a match, so an application
  // without an identifier must stop here.
  if (needle.empty()) return false;
  // The search resumes one byte after a failed hit, so a later occurrence can still pass: in
  // "com.foo.apps-com.foo.app" the first hit fails on the "s" and the second ends the name.
  for (auto pos = name.find(needle); pos != std::string::npos; pos = name.find(needle, pos + 1)) {
    bool before = pos == 0 || !is_ascii_alnum(name[pos - 1]);
    std::size_t end = pos + needle.size();
    bool after = end == name.size() || !is_ascii_alnum(name[end]);
    if (before && after) return true;
  }
  return false;
}

// Expects lower-cased text. The slashes on both sides mean that only something below such a folder
// matches, not a path ending in the folder's name.
bool in_shared_location(const std::string& lower) {
  for (const char* part :
       {"/group containers/", "/frameworks/", "/application scripts/", "/quicklook/", "/services/",
        "/input methods/", "/screen savers/", "/preferencepanes/"})
    if (lower.find(part) != std::string::npos) return true;
  return false;
}

// True keeps the path from being pre-selected. A shared path is held at once; a last component
// equal to a name variant or to the product is let through; otherwise the bundle identifier must
// stand at a boundary. For com.foo.app, "com.foo.app.plist" is let through and
// "com.foo.application" is held.
bool hold_back(const std::string& path, bool shared, const AppBundleInfo& app) {
  if (shared) return true;
  auto name = path_file_name_part(path);
  if (!name || !is_valid_utf8(*name)) return false;
  std::string n = unicode_lower(*name);
  for (const auto& variant : app_name_variants(app.displayName))
    if (!variant.empty() && n == unicode_lower(variant)) return false;
  if (auto vp = split_vendor_product(app.bundleId); vp && n == unicode_lower(vp->product))
    return false;
  if (!app.bundleId.empty()) return !contains_at_boundary(n, unicode_lower(app.bundleId));
  return false;
}

// Builds the verdict for sources whose answer does not depend on the folder. Confirmation is
// required for all of them. The two neighbouring flags are pre-selected, then shared; swapping
// them would compile.
UninstallClassification fixed(std::string kind, std::string label, std::vector<std::string> ev,
                              std::string reason, bool selected, bool shared, Safety risk,
                              Confidence confidence) {
  UninstallClassification c;
  c.kind = std::move(kind);
  c.label = std::move(label);
  c.evidence = std::move(ev);
  c.reason = std::move(reason);
  c.default_selected = selected;
  c.requires_confirmation = true;
  c.shared = shared;
  c.risk = risk;
  c.confidence = confidence;
  return c;
}

bool contains_any(const std::string& text, std::initializer_list<const char*> parts) {
  for (const char* part : parts)
    if (text.find(part) != std::string::npos) return true;
  return false;
}

}  // namespace

// Looks for plain substrings anywhere in the path, which is looser than hold_back: a path with
// com.foo.application yields evidence for com.foo.app, yet is not pre-selected on that ground.
std::vector<std::string> collect_match_evidence(const std::string& path_text,
                                                const AppBundleInfo& app) {
  std::vector<std::string> out;
  std::string lower = unicode_lower(path_text);
  if (!app.bundleId.empty() && lower.find(unicode_lower(app.bundleId)) != std::string::npos)
    out.push_back("匹配 bundleId: " + app.bundleId);
  if (auto vp = split_vendor_product(app.bundleId)) {
    std::string pair = unicode_lower(vp->vendor) + "/" + unicode_lower(vp->product);
    if (lower.find(pair) != std::string::npos)
      out.push_back("匹配 vendor/product: " + vp->vendor + "/" + vp->product);
  }
  for (const auto& variant : app_name_variants(app.displayName)) {
    // An empty variant would be found in any path and count as evidence.
    if (variant.empty()) continue;
    if (lower.find(unicode_lower(variant)) != std::string::npos) {
      out.push_back("匹配应用名称: " + variant);
      break;
    }
  }
  return out;
}

UninstallClassification classify_uninstall_path(const std::string& path_text,
                                                const std::string& path, const std::string& source,
                                                const AppBundleInfo& app) {
  // The fixed sources are settled before any folder test, so a receipt or cask path is not judged
  // by what its text happens to contain.
  if (source == "bundle")
    return fixed("bundle", "应用本体", {"应用包: " + app.displayName}, "移除应用包本体。", true,
                 false, Safety::careful, Confidence::high);
  if (source == "receipt")
    return fixed("receipt", "安装收据", {"匹配 bundleId: " + app.bundleId},
                 "系统安装收据用于安装器和系统审计，只做审查提示。", false, true, Safety::risky,
                 Confidence::high);
  if (source == "cask")
    return fixed("cask", "Homebrew Cask 数据", {"匹配 Homebrew Cask 目录命名"},
                 "Homebrew Cask 元数据位于系统包管理目录，建议通过 brew uninstall --cask 处理。",
                 false, true, Safety::risky, Confidence::medium);
  if (source == "system")
    return fixed("system-helper", "系统关联项", collect_match_evidence(path_text, app),
                 "系统级关联项与应用标识匹配，执行前需要单独确认。", true, true, Safety::risky,
                 Confidence::medium);

  UninstallClassification c;
  c.evidence = collect_match_evidence(path_text, app);
  bool matched = !c.evidence.empty();
  if (!matched) c.evidence = {"路径来自应用关联数据候选规则"};
  std::string lower = unicode_lower(path_text);
  c.shared = in_shared_location(lower);
  bool held = hold_back(path, c.shared, app);
  auto row = [&](const char* kind, const char* label, const char* reason, bool confirm, Safety risk,
                 Confidence confidence, bool selected) {
    c.kind = kind;
    c.label = label;
    c.reason = reason;
    c.requires_confirmation = confirm;
    c.risk = risk;
    c.confidence = confidence;
    c.default_selected = selected;
  };
  // The first matching row wins, so the order matters. A path under "/group containers/" with
  // "/caches/" further down becomes a cache with risk safe, but c.shared is already set, so held
  // is true and it is not pre-selected. "/containers/" does not match "/group containers/", since
  // a space, not a slash, stands before the word there.
  if (lower.find("/caches/") != std::string::npos)
    row("cache", "缓存", "缓存通常可由应用重新生成。", false, Safety::safe, Confidence::high,
        !held);
  else if (lower.find("/logs/") != std::string::npos)
    row("log", "日志", "日志是运行记录，移除后不会影响应用配置。", false, Safety::safe,
        Confidence::high, !held);
  else if (contains_any(lower, {"/preferences/", "/containers/", "/webkit/", "/cookies/",
                                "/httpstorages/", "/launchagents/", "/saved application state/"}))
    row("support-data", "偏好设置与沙盒数据",
        "路径与应用标识匹配，可能包含设置、登录项或会话数据。", true, Safety::careful,
        Confidence::high, !held);
  else if (c.shared)
    row("shared-data", "共享组件", "共享位置可能被扩展、脚本或其他组件复用。", true, Safety::risky,
        Confidence::medium, false);
  else
    row("support-data", "应用支持数据", "路径名称与应用匹配，可能包含用户数据或配置。", true,
        Safety::careful, matched ? Confidence::medium : Confidence::low, !held);
  return c;
}

// The tests run from the strictest to the most permissive, and the first that decides returns. No
// value means the path may be moved.
std::optional<std::string> uninstall_block_reason(const SystemRoots& roots, const std::string& path,
                                                  const Prefs* prefs,
                                                  const ReservedFolders& reserved) {
  // C calls stop at a NUL byte and would test a shorter, different path.
  if (path.find('\0') != std::string::npos) return std::string(kUninstallOutOfRangeReason);
  auto canonical = canonical_path(path);
  // Asked before the existence test, so an excluded path is reported as excluded even when it
  // cannot be read.
  if (prefs && excluded_at_removal(path, canonical, excluded_and_whitelisted(*prefs)))
    return std::string(kUninstallExcludedReason);
  struct stat st {};
  // A path that cannot be read needs no protection, unless it lies in a protected system place,
  // where the later tests still give the reason.
  if (::stat(path.c_str(), &st) != 0 && !is_protected_system_path(roots, path)) return std::nullopt;
  // stat follows links, so lstat is needed to see that the last component is itself a link.
  struct stat own {};
  if (::lstat(path.c_str(), &own) == 0 && S_ISLNK(own.st_mode))
    return std::string(kUninstallLinkReason);
  // Judging the resolved path keeps a linked parent folder from disguising where the item lies;
  // the path as given stands in when it cannot be resolved.
  std::string k = canonical.value_or(path);
  // Folders that hold many applications' data are never one application's.
  if (reserved.contains(path) || reserved.contains(k))
    return std::string(kUninstallOutOfRangeReason);
  // Must come before the tests below, which accept nothing but user data.
  if (is_allowed_app_bundle_path(roots, path)) return std::nullopt;
  if (is_protected_system_path(roots, k)) return std::string(kUninstallSystemReason);
  if (is_user_data_path(k)) return std::nullopt;
  return std::string(kUninstallOutOfRangeReason);
}

UninstallCandidate make_uninstall_candidate(const UninstallEnv& env, const std::string& path,
                                            const std::string& source, const AppBundleInfo& app,
                                            const Prefs& prefs, const ReservedFolders& reserved) {
  // The text serves display, the id and matching; the checks, the size and fs_path use the
  // original bytes.
  std::string text = lossy_utf8(path);
  auto c = classify_uninstall_path(text, path, source, app);
  auto reason = uninstall_block_reason(env.roots, path, &prefs, reserved);
  UninstallCandidate out;
  out.id = uninstall_item_id(text);
  out.path = text;
  out.label = std::move(c.label);
  out.kind = std::move(c.kind);
  out.size_bytes = measure_uninstall_size(env, path);
  out.risk = c.risk;
  out.confidence = c.confidence;
  out.evidence = std::move(c.evidence);
  out.reason = std::move(c.reason);
  // A blocked path stays in the plan so that its reason can be shown, but it is not pre-selected
  // and needs confirmation.
  out.default_selected = c.default_selected && !reason;
  out.requires_confirmation = c.requires_confirmation || reason.has_value();
  out.shared = c.shared;
  out.is_protected = reason.has_value();
  out.protected_reason = std::move(reason);
  out.fs_path = path;
  return out;
}

}  // namespace pt
