/*
 * Checks event names and passes events to the sink, turning a refused name or an exception into
 * false.
 */
#include "lib/events.hpp"

namespace pt {

bool is_valid_event_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    // Plain ASCII ranges, independent of locale: "scan:done" passes, while "scan.done" and any
    // non-ASCII letter are refused.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool emit_event(EventSink& sink, std::string_view name, const Json& payload) noexcept {
  // Serialising or copying strings may throw, and an exception leaving a noexcept function would
  // end the process.
  try {
    if (!is_valid_event_name(name)) return false;
    sink.deliver(std::string(name), to_compact(payload));
    return true;
  } catch (...) {
    return false;
  }
}

bool emit_rendered_event(EventSink& sink, std::string_view name,
                         const std::string& payload_json) noexcept {
  try {
    if (!is_valid_event_name(name)) return false;
    sink.deliver(std::string(name), payload_json);
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace pt
