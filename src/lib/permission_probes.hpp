#pragma once
// Full Disk Access probes: five protected folders are opened for listing; their
// outcomes give a three-valued verdict, per-feature capabilities and hints. Built
// afresh at every call, never stored.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/full_disk_access_state.hpp"
#include "platform/system_roots.hpp"
#include "util/json.hpp"

namespace pt {

enum class ProbeStatus { readable, denied, not_found, io_error };
enum class CapabilityStatus { ready, limited, blocked, unknown };

std::string_view probe_status_text(ProbeStatus status);
std::string_view capability_status_text(CapabilityStatus status);

struct PermissionProbe {
  std::string id;
  std::string label;
  std::string detail;
  std::string path;  // display form ("~/Library/Mail")
  bool required = false;
  ProbeStatus status = ProbeStatus::not_found;
  std::optional<std::string> error;  // "{} (os error {})"; none when readable
};

struct PermissionHint {
  std::string id;
  std::string label;
  std::string detail;
  std::string path;
};

struct PermissionCapabilities {
  CapabilityStatus full_scan = CapabilityStatus::unknown;
  CapabilityStatus deep_clean = CapabilityStatus::unknown;
  CapabilityStatus app_management = CapabilityStatus::unknown;
};

struct PermissionState {
  FullDiskAccessState full_disk_access = FullDiskAccessState::unknown;
  std::string last_checked_at;
  std::vector<PermissionHint> blocked_hints;
  std::vector<PermissionProbe> probes;
  PermissionCapabilities capabilities;
};

// Opens a folder for listing and closes it again: 0, or the errno of the failure.
// Tests replace it (a process running as root is never refused).
using DirOpener = std::function<int(const std::string& path)>;
int open_dir_for_listing(const std::string& path);

// Probes the four home folders (when the home folder is known) and the system cache
// folder (through `roots`).
PermissionState check_permission_probes(const SystemRoots& roots,
                                        const DirOpener& open_dir = open_dir_for_listing);

// Verdict and capabilities from finished probes.
FullDiskAccessState full_disk_access_verdict(const std::vector<PermissionProbe>& probes);
PermissionCapabilities permission_capabilities(FullDiskAccessState verdict,
                                               const std::vector<PermissionProbe>& probes);

// Typed order: fullDiskAccess, lastCheckedAt, blockedHints, probes, capabilities.
Json permission_state_to_json(const PermissionState& state);
// Run-time objects for log contexts (keys sorted: detail, id, label, path).
SortedJson permission_hints_to_json(const std::vector<PermissionHint>& hints);

// The refusal text of a gated action ("开始全盘扫描"), empty when access is granted.
std::string full_disk_access_hint(const PermissionState& state, std::string_view action);

}  // namespace pt
