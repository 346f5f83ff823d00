#pragma once
// An event sink that keeps every event (name and compact payload) for inspection, and
// can look at the world as each one is sent.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "lib/events.hpp"
#include "util/json.hpp"

namespace pt::test {

struct RecordedEvent {
  std::string name;
  std::string payload_json;
  bool operator==(const RecordedEvent&) const = default;
};

class RecordingEvents : public EventSink {
 public:
  // Runs on the emitting thread as each event arrives; set it before any is sent.
  std::function<void(const RecordedEvent&)> on_event;

  void deliver(const std::string& name, const std::string& payload_json) noexcept override {
    RecordedEvent event{name, payload_json};
    if (on_event) on_event(event);
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
  }
  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Payloads of the events with this name, parsed.
  std::vector<Json> payloads(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& e : events())
      if (e.name == name) out.push_back(Json::parse(e.payload_json));
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
};

}  // namespace pt::test
