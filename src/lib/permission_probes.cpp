/*
 * Opens a fixed table of folders for listing and turns the outcomes into an access verdict,
 * capabilities, JSON and a refusal text. check_permission_probes fills the probe list first, then
 * derives the verdict from that list and the capabilities from both, so these steps must keep
 * their order. The remaining functions work purely from the state or lists passed to them.
 */
#include "lib/permission_probes.hpp"

#include <dirent.h>

#include <cerrno>
#include <chrono>

#include "util/app_paths.hpp"
#include "util/byte_path.hpp"
#include "util/text.hpp"
#include "util/time_text.hpp"

namespace pt {
namespace {

// In each row exactly one of home_relative and system_path is set; the probing loop picks its
// branch by home_relative alone.
struct ProbeSpec {
  const char* id;
  const char* home_relative;  // nullptr: a system location
  const char* system_path;
  const char* label;
  const char* detail;
  bool required;
};

// The row order carries through to the probes, the hints and the labels in the refusal text. The
// id "app-containers" is also matched by permission_capabilities, so renaming it here alone would
// leave app_management at unknown.
constexpr ProbeSpec kProbes[] = {
    {"mail", "Library/Mail", nullptr, "Mail 数据", "邮件附件和邮件容器可能无法完整扫描。", true},
    {"messages", "Library/Messages", nullptr, "Messages 数据",
     "信息附件和消息数据库可能无法完整扫描。", false},
    {"safari", "Library/Safari", nullptr, "Safari 数据", "Safari 缓存和网页数据可能无法完整扫描。",
     true},
    {"app-containers", "Library/Containers", nullptr, "应用容器",
     "部分应用容器、缓存和残留项可能无法完整扫描。", true},
    {"system-cache", nullptr, "/private/var/folders", "系统缓存", "系统缓存目录可能只能部分扫描。",
     false},
};

// Never gives limited: a capability that follows the verdict is either ready, blocked or unknown.
CapabilityStatus follow_verdict(FullDiskAccessState verdict) {
  switch (verdict) {
    case FullDiskAccessState::granted:
      return CapabilityStatus::ready;
    case FullDiskAccessState::missing:
      return CapabilityStatus::blocked;
    case FullDiskAccessState::unknown:
      break;
  }
  return CapabilityStatus::unknown;
}

}  // namespace

// A value outside the enum also ends as "io-error", since that text follows the switch.
std::string_view probe_status_text(ProbeStatus status) {
  switch (status) {
    case ProbeStatus::readable:
      return "readable";
    case ProbeStatus::denied:
      return "denied";
    case ProbeStatus::not_found:
      return "not-found";
    case ProbeStatus::io_error:
      break;
  }
  return "io-error";
}

std::string_view capability_status_text(CapabilityStatus status) {
  switch (status) {
    case CapabilityStatus::ready:
      return "ready";
    case CapabilityStatus::limited:
      return "limited";
    case CapabilityStatus::blocked:
      return "blocked";
    case CapabilityStatus::unknown:
      break;
  }
  return "unknown";
}

int open_dir_for_listing(const std::string& path) {
  DIR* dir = ::opendir(path.c_str());
  // Zero means success to the caller, so a failure that left errno at 0 is reported as EIO.
  if (!dir) return errno ? errno : EIO;
  ::closedir(dir);
  return 0;
}

PermissionState check_permission_probes(const SystemRoots& roots, const DirOpener& open_dir) {
  PermissionState state;
  auto home = home_dir();
  for (const auto& spec : kProbes) {
    std::string target;
    std::string shown;
    if (spec.home_relative) {
      // Without a home folder the home rows are skipped, not recorded as failures. Only the system
      // cache row remains, and as it is not required the verdict can then be missing or unknown,
      // but not granted.
      if (!home) continue;
      target = path_join(*home, spec.home_relative);
      shown = display_path(target);
    } else {
      // The resolved path is the one opened, while the probe shows the path from the table.
      target = roots.resolve(spec.system_path);
      shown = spec.system_path;
    }
    // Starts as readable with no error; a failed open below overwrites both.
    PermissionProbe probe{spec.id,     spec.label,    spec.detail,
                          shown,       spec.required, ProbeStatus::readable,
                          std::nullopt};
    if (int err = open_dir(target); err != 0) {
      probe.error = os_error_text(err);
      // Only a refusal produces a hint. An absent folder or another error is recorded in the
      // probe, but says nothing certain about the access right.
      if (err == EACCES || err == EPERM) {
        probe.status = ProbeStatus::denied;
        state.blocked_hints.push_back({probe.id, probe.label, probe.detail, probe.path});
      } else if (err == ENOENT) {
        probe.status = ProbeStatus::not_found;
      } else {
        probe.status = ProbeStatus::io_error;
      }
    }
    state.probes.push_back(std::move(probe));
  }
  state.full_disk_access = full_disk_access_verdict(state.probes);
  state.capabilities = permission_capabilities(state.full_disk_access, state.probes);
  state.last_checked_at = rfc3339_utc(std::chrono::system_clock::now());
  return state;
}

// A single denied probe decides for missing, even one that is not required. Otherwise the required
// probes must all be readable for granted: with mail not found and the rest readable, the answer
// is unknown.
FullDiskAccessState full_disk_access_verdict(const std::vector<PermissionProbe>& probes) {
  bool any_required = false;
  bool required_unreadable = false;
  for (const auto& p : probes) {
    if (p.status == ProbeStatus::denied) return FullDiskAccessState::missing;
    if (p.required) {
      any_required = true;
      required_unreadable = required_unreadable || p.status != ProbeStatus::readable;
    }
  }
  // Without the any_required test, an empty list or one of optional probes alone would count as
  // granted.
  if (!any_required || required_unreadable) return FullDiskAccessState::unknown;
  return FullDiskAccessState::granted;
}

PermissionCapabilities permission_capabilities(FullDiskAccessState verdict,
                                               const std::vector<PermissionProbe>& probes) {
  PermissionCapabilities caps;
  caps.full_scan = follow_verdict(verdict);
  caps.deep_clean = follow_verdict(verdict);
  // app_management depends on the container folder's own probe, not on the verdict. If that probe
  // is absent, not found or failed with another error, the default unknown stays.
  for (const auto& p : probes) {
    if (p.id != "app-containers") continue;
    if (p.status == ProbeStatus::readable)
      caps.app_management = CapabilityStatus::ready;
    else if (p.status == ProbeStatus::denied)
      caps.app_management = CapabilityStatus::limited;
    break;
  }
  return caps;
}

Json permission_state_to_json(const PermissionState& state) {
  Json out = Json::object();
  out["fullDiskAccess"] = full_disk_access_to_json(state.full_disk_access);
  out["lastCheckedAt"] = state.last_checked_at;
  Json hints = Json::array();
  for (const auto& h : state.blocked_hints)
    hints.push_back(Json{{"id", h.id}, {"label", h.label}, {"detail", h.detail}, {"path", h.path}});
  out["blockedHints"] = std::move(hints);
  Json probes = Json::array();
  for (const auto& p : state.probes) {
    Json j = Json::object();
    j["id"] = p.id;
    j["label"] = p.label;
    j["detail"] = p.detail;
    j["path"] = p.path;
    j["required"] = p.required;
    j["status"] = std::string(probe_status_text(p.status));
    // The key is written even without an error, as null, so each probe object has the same
    // members.
    j["error"] = p.error ? Json(*p.error) : Json(nullptr);
    probes.push_back(std::move(j));
  }
  out["probes"] = std::move(probes);
  Json caps = Json::object();
  caps["fullScan"] = std::string(capability_status_text(state.capabilities.full_scan));
  caps["deepClean"] = std::string(capability_status_text(state.capabilities.deep_clean));
  caps["appManagement"] = std::string(capability_status_text(state.capabilities.app_management));
  out["capabilities"] = std::move(caps);
  return out;
}

SortedJson permission_hints_to_json(const std::vector<PermissionHint>& hints) {
  SortedJson out = SortedJson::array();
  for (const auto& h : hints)
    out.push_back(
        SortedJson{{"id", h.id}, {"label", h.label}, {"detail", h.detail}, {"path", h.path}});
  return out;
}

// Labels are gathered from required probes that are not readable. If only "messages" is denied,
// the verdict is missing yet no label is collected, so the general sentence about key probes
// stands in for the list.
std::string full_disk_access_hint(const PermissionState& state, std::string_view action) {
  if (state.full_disk_access == FullDiskAccessState::granted) return "";
  std::string labels;
  for (const auto& p : state.probes) {
    if (!p.required || p.status == ProbeStatus::readable) continue;
    if (!labels.empty()) labels += "、";
    labels += p.label;
  }
  std::string detail = labels.empty() ? "关键权限探针未全部通过" : "未通过探针：" + labels;
  std::string a(action);
  if (state.full_disk_access == FullDiskAccessState::missing)
    return "需要先开启完整磁盘访问，授权后重启 App 并重新检测，再" + a + "。" + detail + "。";
  return "暂无法确认完整磁盘访问状态，请打开系统设置确认授权，重启 App 后重新检测，再" + a + "。" +
         detail + "。";
}

}  // namespace pt
