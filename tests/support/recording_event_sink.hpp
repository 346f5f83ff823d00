#pragma once
// An event sink that keeps every event (name and compact payload) for inspection.
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "lib/events.hpp"

namespace pt::test {

class RecordingEventSink : public EventSink {
 public:
  void deliver(const std::string& name, const std::string& payload_json) noexcept override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(name, payload_json);
  }
  std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Payloads of the events with this name, parsed.
  std::vector<Json> payloads(const std::string& name) const {
    std::vector<Json> out;
    for (const auto& [n, p] : events())
      if (n == name) out.push_back(Json::parse(p));
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
};

}  // namespace pt::test
