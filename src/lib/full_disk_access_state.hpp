#pragma once
// The Full Disk Access state: one definition shared by the permission probes and the
// scan's permission diagnostics.
#include <string_view>

#include "util/enum_text.hpp"

namespace pt {

enum class FullDiskAccessState { granted, missing, unknown };

inline std::string_view full_disk_access_text(FullDiskAccessState state) {
  switch (state) {
    case FullDiskAccessState::granted:
      return "granted";
    case FullDiskAccessState::missing:
      return "missing";
    case FullDiskAccessState::unknown:
      break;
  }
  return "unknown";
}

inline Json full_disk_access_to_json(FullDiskAccessState state) {
  return Json(std::string(full_disk_access_text(state)));
}

// The member "fullDiskAccess" with the state's text.
inline void write_full_disk_access_state(Json& object, FullDiskAccessState state) {
  object["fullDiskAccess"] = full_disk_access_to_json(state);
}

inline Result<FullDiskAccessState> read_full_disk_access_state(const Json& value) {
  return read_enum<FullDiskAccessState>(value, {"granted", "missing", "unknown"});
}

}  // namespace pt
