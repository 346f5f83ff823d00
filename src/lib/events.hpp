#pragma once
// Events to the page. Emitting never fails the work that emits it.
#include <string>
#include <string_view>

#include "util/json.hpp"

namespace pt {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Receives a checked name and the payload already serialised to compact JSON.
  virtual void deliver(const std::string& name, const std::string& payload_json) noexcept = 0;
};

// Names may hold only [A-Za-z0-9-/:_].
bool is_valid_event_name(std::string_view name);

// Serialises once and hands the event to the sink; false when the name is refused or
// the payload cannot be written. Never throws.
bool emit_event(EventSink& sink, std::string_view name, const Json& payload) noexcept;
// The same with a payload its caller has already rendered as compact JSON (to_compact's
// text), for a payload that is also written elsewhere.
bool emit_rendered_event(EventSink& sink, std::string_view name,
                         const std::string& payload_json) noexcept;

}  // namespace pt
