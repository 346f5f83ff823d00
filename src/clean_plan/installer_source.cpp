/*
 * Collects installer files from three user folders and package receipts from the system's receipt
 * folder, then adds two installer folders of the user's Library. Files and receipts first become
 * InstallerRecord values with their size already known, and record_candidate turns these into
 * items. The two Library folders skip the record step and go through add_measured_item, so their
 * size may arrive later. No item from here is selected by default, and system receipts are marked
 * protected from the start.
 */
#include <optional>
#include <unordered_set>

#include "clean_plan/plan_listing.hpp"
#include "clean_plan/plan_sources.hpp"
#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/dir_listing.hpp"
#include "util/text.hpp"

namespace pt {
namespace {

constexpr std::uint64_t kInstallerSizeCap = 80'000;
constexpr std::uint64_t kReceiptSizeCap = 8'000;
constexpr int kInstallerDepth = 2;

struct InstallerRecord {
  std::string path;
  std::string kind;
  std::uint64_t size = 0;
  std::string reason;
  std::string evidence;
  std::optional<std::string> package_id;
  std::optional<std::string> app_hint;
  bool is_protected = false;
};

// Only the text after the last dot counts, in any ASCII case: "Setup.DMG" is a disk image, while
// "tool.pkg.zip" is nothing of interest. A name without a dot, or ending in one, gives no kind.
std::optional<std::string> installer_kind(const std::string& path) {
  std::string name = path_file_name(path);
  auto dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string ext = ascii_lower(name.substr(dot + 1));
  if (ext == "pkg" || ext == "mpkg") return "installer-package";
  if (ext == "dmg") return "installer-disk-image";
  if (ext == "xip") return "installer-xip";
  if (ext == "ipsw") return "installer-firmware";
  return std::nullopt;
}

// Files two levels deep at most. Only real folders are entered: a link to a folder
// could lead anywhere (and round in circles).
void find_installer_downloads(const std::string& folder, int depth,
                              std::vector<InstallerRecord>& records) {
  for (const auto& path : folder_entries(folder)) {
    auto followed = walk_stat(path);
    // walk_stat follows links, so a broken link fails here and is skipped, while a link to an
    // installer file is recorded under the link's own path.
    if (!followed.ok()) continue;
    if (followed.is_dir()) {
      // The start folder has depth 0, so Downloads/a/b/x.dmg is found but Downloads/a/b/c/x.dmg is
      // not. Folders never reach the name test below, even one called "x.mpkg".
      if (depth < kInstallerDepth && walk_lstat(path).is_dir())
        find_installer_downloads(path, depth + 1, records);
      continue;
    }
    auto kind = installer_kind(path);
    if (!kind) continue;
    InstallerRecord record;
    record.path = path;
    record.kind = *kind;
    record.size = path_size(path, kInstallerSizeCap);
    record.reason = "安装完成后通常可以删除，但可能是用户保留的安装包，因此默认不选择。";
    record.evidence = "用户目录中的安装器文件";
    records.push_back(std::move(record));
  }
}

// The keys are tried in order and the first one holding text wins. No reader, an unreadable file
// or a root that is not a dictionary gives no id, and the caller then falls back on the file name.
std::optional<std::string> receipt_package_id(const PlistReader* plist, const std::string& path) {
  if (!plist) return std::nullopt;
  auto value = plist->read_file(path);
  if (!value || !value->is_dict()) return std::nullopt;
  for (const char* key : {"PackageIdentifier", "BundleIdentifier", "CFBundleIdentifier"})
    if (const auto* found = value->find(key); found && found->text()) return *found->text();
  return std::nullopt;
}

void find_system_receipts(const PlanEnvironment& env, std::vector<InstallerRecord>& records) {
  std::unordered_set<std::string> taken;
  for (const auto& path : folder_entries(env.roots.resolve("/private/var/db/receipts"))) {
    std::string name = path_file_name(path);
    auto dot = name.rfind('.');
    // Unlike the installer extensions, this one must match in exact case. The .bom file that macOS
    // stores beside a receipt is passed over here.
    if (dot == std::string::npos || name.substr(dot + 1) != "plist") continue;
    auto package_id = receipt_package_id(env.plist.get(), path);
    if (!package_id) {
      // The file name may stand in for the id only when it is valid text: "com.foo.tool.plist"
      // gives "com.foo.tool".
      if (!is_valid_utf8(name)) continue;
      package_id = name.substr(0, dot);
    }
    // Receipts that name the same package are listed once; the first in listing order stays.
    if (!taken.insert(*package_id).second) continue;
    InstallerRecord record;
    record.path = path;
    record.kind = "system-receipt";
    record.size = path_size(path, kReceiptSizeCap);
    record.reason = "系统级 package receipt 记录安装来源和文件清单，只做只读展示，不自动删除。";
    record.evidence = "系统级安装收据";
    record.package_id = package_id;
    // The hint is the last dotted part of the id: "com.foo.tool" gives "tool". An id ending in a
    // dot gives an empty part and so no hint.
    auto last_dot = package_id->rfind('.');
    std::string hint = trim_white_space(
        last_dot == std::string::npos ? *package_id : package_id->substr(last_dot + 1));
    if (!hint.empty()) record.app_hint = hint;
    record.is_protected = true;
    records.push_back(std::move(record));
  }
}

// A record's is_protected flag alone decides risk, confidence and rule id. Both rule ids share the
// "installer-artifact:" prefix, so both rank 25 when duplicates are settled.
DeepCleanItem record_candidate(const InstallerRecord& record) {
  DeepCleanItem item = make_plan_candidate(record.path);
  std::string name = path_file_name(record.path);
  item.label = is_valid_utf8(name) ? name : "安装器产物";
  item.evidence = {record.evidence};
  if (record.package_id) item.evidence.push_back("package id: " + lossy_utf8(*record.package_id));
  if (record.app_hint) item.evidence.push_back("app hint: " + lossy_utf8(*record.app_hint));
  item.group_id = "installer-cache";
  item.kind = record.kind;
  item.size_bytes = record.size;
  item.reason = record.reason;
  item.default_selected = false;
  item.requires_confirmation = true;
  item.is_protected = record.is_protected;
  if (record.is_protected) {
    item.risk = Safety::risky;
    item.confidence = Confidence::high;
    item.rule_id = "installer-artifact:system-receipt";
  } else {
    item.risk = Safety::careful;
    item.confidence = Confidence::medium;
    item.rule_id = "installer-artifact:downloaded-package";
  }
  return item;
}

void add_user_installer_folder(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env,
                               const std::string& path) {
  if (!walk_stat(path).ok()) return;
  bool receipts = false;
  // One path component equal to "Receipts" is enough to choose the receipt kind and its more
  // cautious reason.
  for (auto part : path_components(path)) receipts = receipts || part == "Receipts";
  DeepCleanItem item = make_plan_candidate(path);
  std::string name = path_file_name(path);
  item.label = is_valid_utf8(name) ? name : "安装残留";
  item.evidence = {"用户 Library 中的安装器残留位置"};
  item.group_id = "installer-cache";
  item.kind = receipts ? "installer-receipt" : "installer-leftover";
  item.reason = receipts
                    ? "用户级 package receipt 或安装记录，可能用于排查安装来源，删除前需要确认。"
                    : "安装器残留目录，通常可清理，但删除前需要确认不再用于安装恢复。";
  item.risk = Safety::careful;
  item.confidence = Confidence::medium;
  item.default_selected = false;
  item.requires_confirmation = true;
  item.rule_id = "installer-artifact:user-leftover";
  add_measured_item(draft, prefs, env, std::move(item), path, kInstallerSizeCap);
}

}  // namespace

void add_installer_candidates(PlanDraft& draft, const Prefs& prefs, const PlanEnvironment& env) {
  auto home = home_dir();
  if (!home) return;
  std::vector<InstallerRecord> records;
  for (const char* folder : {"Downloads", "Desktop", "Documents"})
    find_installer_downloads(path_join(*home, folder), 0, records);
  find_system_receipts(env, records);
  // A size of 0 is not filtered here; such a record is dropped when it is admitted to the draft.
  // The records go in before the two Library folders, so they claim their paths first.
  for (const auto& record : records) add_item_to_group(draft, prefs, record_candidate(record));
  add_user_installer_folder(draft, prefs, env, path_join(*home, "Library/Receipts"));
  add_user_installer_folder(draft, prefs, env, path_join(*home, "Library/InstallerSandboxes"));
}

}  // namespace pt
