#pragma once
// The payload of "clean-progress" (and, unchanged, of "deep-clean-progress").
#include <cstdint>
#include <optional>
#include <string>

#include "util/json.hpp"

namespace pt {

struct AppContext;

inline constexpr const char* kCleanProgressEvent = "clean-progress";
inline constexpr const char* kPhaseEstimate = "预估清理";
inline constexpr const char* kPhaseMoveToTrash = "移动到废纸篓";
inline constexpr const char* kPhaseDone = "完成";

struct CleanProgressEvent {
  std::string job_id;
  float progress = 0.0f;
  std::string phase;
  std::optional<std::string> current_path;  // the item's stored path; null at the end
  std::uint64_t cleaned_bytes = 0;
  std::uint64_t failed_count = 0;
  std::optional<std::string> last_failure_reason;
};

Json clean_progress_to_json(const CleanProgressEvent& event);
// Sends "clean-progress"; a failure to send is ignored.
void emit_clean_progress(const AppContext& ctx, const CleanProgressEvent& event);

}  // namespace pt
